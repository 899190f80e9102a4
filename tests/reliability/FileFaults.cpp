/*
 * Makes the file system refuse this process for the reliability tests. ReadOnlyFiles strips the
 * write bits from a directory and its files and, when running as root, also clears the effective
 * override capabilities so that the modes apply. FileSizeLimit lowers the soft RLIMIT_FSIZE so
 * that writes past the given size fail. Both put the earlier state back in their destructors, so
 * the fault lasts only while the object is alive. On Windows both constructors throw and
 * available() returns false, so callers check available() before creating either object.
 */
#include "FileFaults.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

#ifdef Q_OS_WIN
// Windows has neither file modes that stop new files in a folder nor a limit on file sizes:
// the tests that need them skip there.
ReadOnlyFiles::ReadOnlyFiles(const QString &dir)
    : m_dir(dir)
{
    throw std::runtime_error("no read-only folders on this system");
}
ReadOnlyFiles::~ReadOnlyFiles() = default;
bool ReadOnlyFiles::available()
{
    return false;
}
FileSizeLimit::FileSizeLimit(qint64)
{
    throw std::runtime_error("no file size limit on this system");
}
FileSizeLimit::~FileSizeLimit() = default;
bool FileSizeLimit::available()
{
    return false;
}
#else
#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH let root ignore the read, write and search modes, and
// CAP_FOWNER lets it ignore owner checks; all three bits lie within the first 32-bit capability
// word.
constexpr unsigned OverrideCapabilities
    = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

// Reads the thread's capability sets with capget and writes them back with capset, changing only
// the effective override bits. Turning them on raises only bits already in the permitted set.
// Returns false if either call fails.
bool setEffectiveOverride(bool on)
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    if (on)
        data[0].effective |= data[0].permitted & OverrideCapabilities;
    else
        data[0].effective &= ~OverrideCapabilities;
    return syscall(SYS_capset, &header, data) == 0;
}

// Files get read, plus write when writable. The directory also gets execute so it stays searchable
// and its files can still be opened. Without write on the directory, no new file can be made in
// it.
void setModes(const QString &dir, bool writable)
{
    const QFileDevice::Permissions file = QFileDevice::ReadOwner | QFileDevice::ReadUser
        | (writable ? QFileDevice::WriteOwner | QFileDevice::WriteUser
                    : QFileDevice::Permissions());
    const QDir d(dir);
    for (const QString &name : d.entryList(QDir::Files | QDir::Hidden))
        QFile::setPermissions(d.filePath(name), file);
    QFile::setPermissions(dir, file | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

} // namespace

ReadOnlyFiles::ReadOnlyFiles(const QString &dir)
    : m_dir(dir)
{
    setModes(m_dir, false);
    // Only root ignores the modes, so the capabilities are cleared only for root. On failure the
    // modes are restored before throwing, because the destructor does not run after a constructor
    // throws.
    if (geteuid() == 0) {
        if (!setEffectiveOverride(false)) {
            setModes(m_dir, true);
            throw std::runtime_error("cannot set aside the file override capabilities");
        }
        m_droppedCapabilities = true;
    }
}

ReadOnlyFiles::~ReadOnlyFiles()
{
    if (m_droppedCapabilities)
        setEffectiveOverride(true);
    setModes(m_dir, true);
}

FileSizeLimit::FileSizeLimit(qint64 maxBytes)
{
    // Past the limit the kernel would also send SIGXFSZ, which ends the process by default.
    std::signal(SIGXFSZ, SIG_IGN);
    // The old limits are saved for the destructor. The hard limit is kept as it was, since an
    // unprivileged process could not raise it again.
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    m_oldSoft = old.rlim_cur;
    m_oldHard = old.rlim_max;
    rlimit limit { rlim_t(maxBytes), old.rlim_max };
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("cannot limit the file size");
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit old { rlim_t(m_oldSoft), rlim_t(m_oldHard) };
    setrlimit(RLIMIT_FSIZE, &old);
}

bool ReadOnlyFiles::available()
{
    return true;
}

bool FileSizeLimit::available()
{
    return true;
}
#endif

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write a fixture file");
    file.write(bytes);
}
