/*
 * Builds old-format book files for the tests. The keyword object is written as compact JSON to a
 * temporary file, and a host Python interpreter runs a short script that imports oldbooks from the
 * test tools folder and calls oldbooks.write(path, **keywords). Failures come back as text, and an
 * empty string means success. row, templateCategories and plainBook build the keyword arrays in
 * the row layouts the writer takes.
 */
#include "OldBookFiles.h"

#include "../tools/HostTool.h"
#include <QDate>
#include <QFile>
#include <QJsonDocument>

#include <QTemporaryFile>

namespace {
QString python()
{
    // Debian's own interpreter: the first python3 on PATH may be another installation.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}
} // namespace

QString writeOldBook(const QString &path, const QJsonObject &keywords)
{
    // The temporary file lives until the function returns, so it still exists while the script
    // reads it.
    QTemporaryFile spec;
    if (!spec.open())
        return QStringLiteral("no temporary file");
    spec.write(QJsonDocument(keywords).toJson(QJsonDocument::Compact));
    // Flushing puts the whole JSON on disk before the script opens the file by name.
    spec.flush();
    const QString script = QStringLiteral("import json, sys\n"
                                          "sys.path.insert(0, sys.argv[1])\n"
                                          "import oldbooks\n"
                                          "with open(sys.argv[2], encoding='utf-8') as f:\n"
                                          "    oldbooks.write(sys.argv[3], **json.load(f))\n");
    const HostTool::Result run = HostTool::run(python(),
        { QStringLiteral("-c"), script, QStringLiteral(QINGHE_TEST_TOOLS_DIR),
            HostTool::path(spec.fileName()), HostTool::path(path) },
        120000);
    // A run that did not finish and a non-zero exit both count as failure; the script's error
    // output is returned for the assertion message.
    if (!run.finished || run.exitCode != 0)
        return QStringLiteral("the Jet writer failed: ") + QString::fromUtf8(run.err);
    return {};
}

QJsonArray row(std::initializer_list<QJsonValue> values)
{
    QJsonArray r;
    for (const QJsonValue &v : values)
        r.append(v);
    return r;
}

QJsonArray templateCategories(const QString &owner)
{
    QJsonArray rows;
    auto add = [&](const char *kind, int main, const char *name, int order) {
        // Category rows are kind ("1" income, "0" expense, as the entries' flags use), main code,
        // name, order and owner.
        rows.append(row({ kind, QString::number(main), QString::fromUtf8(name), order, owner }));
    };
    add("1", 1, "商品銷售", 100);
    add("1", 1, "零售", 101);
    add("1", 1, "批發", 102);
    add("1", 2, "投資", 200);
    add("1", 3, "其他", 300);
    add("1", 4, "個人收入", 400);
    add("0", 1, "個人花費", 100);
    add("0", 1, "餐飲", 101);
    add("0", 1, "交通", 102);
    add("0", 2, "進貨", 200);
    add("0", 2, "商品進貨", 201);
    add("0", 3, "管銷", 300);
    add("0", 3, "租金", 301);
    add("0", 4, "稅捐", 400);
    add("0", 5, "雜支", 500);
    add("0", 6, "無花費", 600);
    return rows;
}

QJsonObject plainBook(int count)
{
    QJsonArray entries;
    const QDate first(2008, 1, 1);
    for (int i = 0; i < count; ++i) {
        const QDate day = first.addDays(i);
        const bool income = i % 2 == 0;
        // Serials are the date times 100 plus 1, e.g. 2008-01-01 gives 2008010101. Amounts are 100
        // + i, and even i are income.
        entries.append(row({ day.toString("yyyy-MM-dd"), "小店", income, "1",
            income ? "零售" : "餐飲", 100 + i, QStringLiteral("第 %1 筆").arg(i), "",
            day.toString("yyyyMMdd").toLongLong() * 100 + 1 }));
    }
    QJsonArray categories = templateCategories("DEFAULT");
    for (const QJsonValue &c : templateCategories("小店"))
        categories.append(c);
    return { { "entries", entries }, { "categories", categories },
        { "settings",
            QJsonArray { row({ "預設單日記帳畫面", "0", "DEFAULT" }),
                row({ "預設單日記帳畫面", "1", "小店" }) } } };
}
