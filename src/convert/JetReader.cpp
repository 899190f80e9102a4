#include "convert/JetReader.h"

#include "convert/ConversionFailure.h"
#include "convert/JetFormat.h"
#include "convert/NarrowPath.h"
#include "ledgers/Big5.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <mdbtools.h>

namespace {

using JetConversion::FileKind;

// Room for one value as libmdb prints it: a memo of 65,535 characters is under 200 KB
// in UTF-8. A value that fills the room may have been cut, and is refused.
constexpr size_t BindSize = 256 * 1024;
// Jet files stop at 2 GB (Jet 4) or 1 GB (Jet 3): at most this many pages either way.
constexpr qint64 MaxPages = 524288;

MdbHandle *handle(void *mdb)
{
    return static_cast<MdbHandle *>(mdb);
}

MdbTableDef *tableDef(void *table)
{
    return static_cast<MdbTableDef *>(table);
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// libmdb takes the character sets from the environment when it opens a file. Jet 3 text is
// Big5 as the old program's Windows wrote it, user-defined characters included, which glibc's
// CP950 cannot read (libmdb would put "?" in their place and read their second byte alone):
// it is read byte for byte and decoded by our own Big5 helper. Jet 4 text comes out as UTF-8
// whatever the user's environment says. Set only while opening.
class CharsetForOpening
{
public:
    explicit CharsetForOpening(FileKind kind)
    {
        if (kind == FileKind::Jet3) {
            set("MDB_JET3_CHARSET", "ISO-8859-1");
            set("MDBICONV", "ISO-8859-1");
        } else {
            set("MDBICONV", "UTF-8");
        }
    }
    ~CharsetForOpening()
    {
        for (const Saved &s : m_saved) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    struct Saved
    {
        const char *name;
        bool wasSet;
        QByteArray value;
    };
    void set(const char *name, const char *value)
    {
        m_saved.push_back({ name, qEnvironmentVariableIsSet(name), qgetenv(name) });
        qputenv(name, value);
    }
    std::vector<Saved> m_saved;
};

void checkBeforeOpening(const QString &path, FileKind kind)
{
    switch (kind) {
    case FileKind::Missing:
        throw ConversionFailure(QStringLiteral("找不到舊版資料檔 %1。").arg(shown(path)));
    case FileKind::Unreadable:
        throw ConversionFailure(QStringLiteral(
            "無法讀取舊版資料檔 %1：檔案無法開啟，或不到一頁就結束了（可能沒有複製完整）。")
                                    .arg(shown(path)));
    case FileKind::NotJet:
        throw ConversionFailure(QStringLiteral("%1 不是舊版程式的資料檔。").arg(shown(path)));
    case FileKind::Ace:
        throw ConversionFailure(QStringLiteral(
            "%1 是新版 Access（2007 以後）的格式，不是舊版程式的資料檔，本程式無法轉換。")
                                    .arg(shown(path)));
    case FileKind::Jet3:
    case FileKind::Jet4:
        break;
    }
    const qint64 size = QFileInfo(path).size();
    const int page = JetFormat::pageSize(kind);
    // The catalog stands on page 2, so a whole file has at least three pages; a size that is
    // not a whole number of pages is a file cut short (libmdb would read zeros past its end).
    if (size % page != 0 || size / page < 3)
        throw ConversionFailure(QStringLiteral(
            "舊版資料檔 %1 不完整（檔案大小不是整數頁），可能沒有複製完整，無法轉換。"
            "請從舊程式的資料夾重新複製 CDB.dat。")
                                    .arg(shown(path)));
    if (size / page > MaxPages)
        throw ConversionFailure(
            QStringLiteral("舊版資料檔 %1 比 Access 檔案的上限還大，已損壞，無法轉換。")
                .arg(shown(path)));
}

QString damaged(const QString &path)
{
    return QStringLiteral("舊版資料檔 %1 已損壞，無法讀取，無法轉換。").arg(shown(path));
}

} // namespace

JetReader::JetReader(const QString &path)
    : m_path(path)
    , m_kind(JetConversion::detect(path))
{
    checkBeforeOpening(path, m_kind);
    {
        CharsetForOpening charset(m_kind);
        m_narrow = std::make_unique<NarrowPath>(path);
        // MDB_NOFLAGS opens the file read-only: libmdb never writes to it.
        m_mdb = mdb_open(m_narrow->bytes().constData(), MDB_NOFLAGS);
    }
    if (!m_mdb)
        throw ConversionFailure(damaged(path));
    MdbHandle *mdb = handle(m_mdb);
    if (m_kind == FileKind::Jet4) {
        // libmdb reads Jet 4 text as UCS-2, which turns every character outside the Basic
        // Multilingual Plane (names in CJK Extension B, common in Taiwan) into "??". The
        // file holds UTF-16, so it is read as UTF-16.
        const iconv_t wide = iconv_open("UTF-8", "UTF-16LE");
        if (wide != iconv_t(-1)) {
            if (mdb->iconv_in != iconv_t(-1))
                iconv_close(mdb->iconv_in);
            mdb->iconv_in = wide;
        }
    }
    mdb_set_date_fmt(mdb, "%Y-%m-%d");
    mdb_set_shortdate_fmt(mdb, "%Y-%m-%d");
    mdb_set_boolean_fmt_numbers(mdb);
    mdb_set_bind_size(mdb, BindSize);
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        mdb_close(mdb);
        m_mdb = nullptr;
        throw ConversionFailure(damaged(path));
    }
}

JetReader::~JetReader()
{
    if (m_mdb)
        mdb_close(handle(m_mdb));
}

QString JetReader::text(FileKind kind, const char *stored)
{
    return kind == FileKind::Jet3 ? fromBig5(QByteArray(stored)) : QString::fromUtf8(stored);
}

std::unique_ptr<JetTable> JetReader::table(const QString &name)
{
    // Names are compared as text, since Jet 3 names come as Big5 bytes; Jet ignores case in
    // them.
    MdbHandle *mdb = handle(m_mdb);
    MdbCatalogEntry *entry = nullptr;
    for (guint i = 0; mdb->catalog && i < mdb->catalog->len; ++i) {
        auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE
            && text(m_kind, e->object_name).compare(name, Qt::CaseInsensitive) == 0) {
            entry = e;
            break;
        }
    }
    MdbTableDef *table = entry ? mdb_read_table(entry) : nullptr;
    if (!table)
        throw ConversionFailure(
            QStringLiteral("舊版資料檔 %1 中找不到資料表「%2」：這不是舊版程式的帳本資料，"
                           "或檔案不完整、已損壞，無法轉換。")
                .arg(shown(m_path), name));
    if (!mdb_read_columns(table) || table->num_cols == 0 || table->num_cols > MDB_MAX_COLS) {
        mdb_free_tabledef(table);
        throw ConversionFailure(damaged(m_path));
    }
    return std::make_unique<JetTable>(m_mdb, table, name, m_kind);
}

JetTable::JetTable(void *mdb, void *table, const QString &name, JetConversion::FileKind kind)
    : m_mdb(mdb)
    , m_table(table)
    , m_name(name)
    , m_kind(kind)
{ }

JetTable::~JetTable()
{
    mdb_free_tabledef(tableDef(m_table));
}

qint64 JetTable::rowCount() const
{
    return tableDef(m_table)->num_rows;
}

qint64 JetTable::rowsOnDataPages() const
{
    MdbTableDef *table = tableDef(m_table);
    MdbHandle *mdb = handle(m_mdb);
    if (!table->usage_map || table->map_sz == 0)
        return 0; // libmdb reads no page either (and the child ends before this on such a file)
    const int rowCountAt = mdb->fmt->row_count_offset;
    const int pageSize = int(mdb->fmt->pg_size);
    qint64 rows = 0;
    // The same walk as libmdb's: every page the usage map names that is one of this table's
    // data pages.
    gint32 previous = 0;
    for (gint32 page = mdb_map_find_next(mdb, table->usage_map, table->map_sz, 0); page > previous;
         previous = page,
                page = mdb_map_find_next(mdb, table->usage_map, table->map_sz, guint32(page))) {
        if (mdb_read_pg(mdb, gulong(page)) != pageSize)
            continue;
        if (mdb->pg_buf[0] != 0x01
            || guint32(mdb_get_int32(mdb->pg_buf, 4)) != table->entry->table_pg)
            continue;
        const int slotCount = mdb_get_int16(mdb->pg_buf, rowCountAt);
        for (int i = 0; i < slotCount && rowCountAt + 2 + 2 * i + 2 <= pageSize; ++i) {
            // libmdb passes over slots flagged 0x4000 (no row of their own); every other
            // slot is a row it should give.
            if (!(mdb_get_int16(mdb->pg_buf, rowCountAt + 2 + 2 * i) & 0x4000))
                ++rows;
        }
    }
    // Back to the start, so that a reading after this one begins where libmdb expects.
    mdb_rewind_table(table);
    return rows;
}

int JetTable::columnIndex(const QString &name) const
{
    const MdbTableDef *table = tableDef(m_table);
    for (unsigned int i = 0; i < table->num_cols; ++i) {
        const auto *col = static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, i));
        if (JetReader::text(m_kind, col->name) == name)
            return int(i);
    }
    return -1;
}

OldValues::ColumnKind JetTable::column(const QString &name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        return OldValues::ColumnKind::Missing;
    const auto *col
        = static_cast<const MdbColumn *>(g_ptr_array_index(tableDef(m_table)->columns, i));
    return OldValues::kindOfMdbType(col->col_type);
}

void JetTable::select(const QStringList &columns)
{
    MdbTableDef *table = tableDef(m_table);
    // Unbind what an earlier select bound, so libmdb writes into no freed buffer.
    for (unsigned int i = 0; i < table->num_cols; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        col->bind_ptr = nullptr;
        col->len_ptr = nullptr;
    }
    m_buffers.clear();
    m_kinds.clear();
    m_lengths.assign(columns.size(), 0);
    for (int c = 0; c < columns.size(); ++c) {
        const int i = columnIndex(columns.at(c));
        m_kinds.push_back(column(columns.at(c)));
        if (i < 0) {
            m_buffers.emplace_back();
            continue;
        }
        m_buffers.emplace_back(new char[BindSize + 1]);
        m_buffers.back()[0] = '\0';
        mdb_bind_column(table, i + 1, m_buffers.back().get(), &m_lengths[c]);
    }
    mdb_rewind_table(table);
}

bool JetTable::next()
{
    for (auto &buffer : m_buffers) {
        if (buffer)
            buffer[0] = '\0';
    }
    if (!mdb_fetch_row(tableDef(m_table)))
        return false;
    for (const auto &buffer : m_buffers) {
        if (buffer && std::strlen(buffer.get()) >= BindSize - 8)
            throw ConversionFailure(
                QStringLiteral("資料表「%1」中有一筆資料太長，無法完整讀取，無法轉換。")
                    .arg(m_name));
    }
    return true;
}

QString JetTable::value(int i) const
{
    const auto &buffer = m_buffers.at(i);
    return buffer ? JetReader::text(m_kind, buffer.get()) : QString();
}
