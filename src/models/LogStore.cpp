/*
 * Keeps an append-only log of JSON lines that several processes write, and turns it into a text
 * for sharing. Appends, trims and clears take a lock on a separate file; reads take none, since a
 * trim swaps in a finished file in one step. Exporting goes through readEntries, formats each
 * entry as a line, and lets logExportText choose the newest lines that fit the budget. Most
 * failures are silent: the operation is skipped, or the caller gets an empty or absent result.
 */
#include "models/LogStore.h"

#include "base/Localization.h"
#include "models/DeviceIdentity.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

const QByteArray omittedMarker = "[older entries omitted]\n";

// Appends and trims of every process that shares the container take this lock, on a file beside the log: the
// trim replaces the log file, so a lock on the log itself would not outlive it.
class LogFileLock {
public:
    // Blocks until the lock is granted. Close-on-exec matters because a child process that
    // inherited the descriptor would keep the lock alive after this object is gone.
    explicit LogFileLock(const QString& logPath)
        : m_fd(::open(QFile::encodeName(logPath + u".lock"_s).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd < 0)
            return;
        int result = 0;
        // A signal can interrupt the wait; that is no refusal, so the call is repeated.
        do
            result = ::flock(m_fd, LOCK_EX);
        while (result != 0 && errno == EINTR);
        if (result != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~LogFileLock()
    {
        // Closing the descriptor releases the lock. The lock file itself stays: if it were
        // removed, one process could hold the old file while another locked a new one.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    LogFileLock(const LogFileLock&) = delete;
    LogFileLock& operator=(const LogFileLock&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};

// None means the file could not be opened; an empty file gives empty bytes.
std::optional<QByteArray> readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QList<QByteArray> nonEmptyLines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    // The newline after the last entry leaves an empty piece at the end, which must not count
    // towards the limits.
    lines.removeIf([](const QByteArray& line) { return line.isEmpty(); });
    return lines;
}

std::optional<LogEntry> decodedEntry(const QByteArray& line)
{
    // One stray byte spoils its own line only.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The text itself is thrown away; the decoding is done only for its error flag.
    [[maybe_unused]] const QString text = utf8.decode(line);
    if (utf8.hasError())
        return std::nullopt;
    try {
        return json::decode<LogEntry>(line);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

QDateTime momentOf(double ts)
{
    // Far beyond any real stamp, a value from another writer would not convert.
    if (!std::isfinite(ts) || std::abs(ts) > 1.0e12)
        return {};
    // Within the bound above, the milliseconds stay at or below 1e15 and fit a qint64. Rounding
    // down keeps stamps before 1970 in order: -0.0005 s becomes -1 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(ts * 1000.0)), QTimeZone::utc());
}

bool makePrivateFolder(const QString& path)
{
    // mkpath also succeeds when the folder already exists, so what is there is examined next.
    // lstat does not follow a symbolic link, so a link in the last place is refused, as is a
    // folder of another user. One of this user's with other permission bits, such as 0755, is
    // changed to 0700.
    if (!QDir().mkpath(path))
        return false;
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    return (info.st_mode & 0777) == 0700 || ::chmod(native.constData(), 0700) == 0;
}

} // namespace

QString LogEntry::id() const
{
    // The shortest form that reads back as the same double, so different stamps give different
    // keys. The category is not part of the key: entries that differ only there share one.
    return QString::number(ts, 'f', QLocale::FloatingPointShortest) + u'|' + msg;
}

LogStore::LogStore(AppGroup& appGroup, const Clock& clock, const DeviceFacts& facts)
    : m_appGroup(appGroup)
    , m_clock(clock)
    , m_facts(facts)
{
}

void LogStore::log(LogCategory category, const QString& message)
{
    append(rawValue(category), message);
}

void LogStore::append(const QString& category, const QString& message)
{
    const std::optional<QString> path = eventLogFilePath();
    if (!path)
        return;
    const LogEntry entry {
        .ts = m_clock.secondsSince1970(),
        .cat = category,
        .msg = message,
    };
    const QByteArray line = json::write(entry) + '\n';
    // Without the lock (a container that refuses the lock file) the line is still written; only a concurrent trim
    // could then lose it.
    const LogFileLock lock(*path);
    // Opened only after the lock is taken: a descriptor opened before the wait could refer to a
    // file that a trim has since replaced, and the line would go with it.
    const int fd = ::open(QFile::encodeName(*path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // One write in append mode puts the whole line at the end, after whatever another process wrote.
    [[maybe_unused]] const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
    ::close(fd);
}

std::optional<QString> LogStore::eventLogFilePath() const
{
    const std::optional<QString> container = m_appGroup.containerPath();
    if (!container)
        return std::nullopt;
    return QDir(*container).filePath(kFileName);
}

QList<LogEntry> LogStore::readEntries() const
{
    const std::optional<QString> path = eventLogFilePath();
    if (!path)
        return {};
    const std::optional<QByteArray> bytes = readWhole(*path);
    if (!bytes)
        return {};
    QList<LogEntry> entries;
    for (const QByteArray& line : nonEmptyLines(*bytes))
        if (auto entry = decodedEntry(line))
            entries.append(*entry);
    // The limit counts decoded entries, not lines. With 1200 of them the first 200, the oldest,
    // are dropped.
    if (entries.size() > readLimit)
        entries.remove(0, entries.size() - readLimit);
    return entries;
}

void LogStore::trimIfNeeded()
{
    const std::optional<QString> path = eventLogFilePath();
    if (!path)
        return;
    // Without the lock an append could fall between the read and the replacement; the trim waits for another time.
    const LogFileLock lock(*path);
    if (!lock.held())
        return;
    const std::optional<QByteArray> bytes = readWhole(*path);
    if (!bytes)
        return;
    const QList<QByteArray> lines = nonEmptyLines(*bytes);
    if (lines.size() <= readLimit)
        return;
    QByteArray kept;
    // With 1001 lines the copy starts at index 501 and keeps 500, so it takes 501 more lines
    // before the next cut. trimmedLength must not exceed readLimit, or the start index could be
    // negative.
    for (qsizetype i = lines.size() - trimmedLength; i < lines.size(); ++i)
        kept += lines[i] + '\n';
    // The new content goes to a temporary file that replaces the log at commit; until then the old
    // log stays whole.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The replacement is a new file, so it is given the same mode that append asks for when it
    // creates the log.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    file.write(kept);
    file.commit();
}

void LogStore::clear()
{
    const std::optional<QString> path = eventLogFilePath();
    if (!path)
        return;
    // Without the lock, a trim already under way could put the old lines back after the removal.
    const LogFileLock lock(*path);
    QFile::remove(*path);
}

QStringList LogStore::exportText() const
{
    QStringList lines;
    for (const LogEntry& entry : readEntries())
        lines.append(exportLine(entry));
    return lines;
}

QString LogStore::exportLine(const LogEntry& entry) const
{
    const QDateTime moment = momentOf(entry.ts).toTimeZone(m_facts.timeZone());
    // A category this build does not know is labelled as info; the entry itself keeps its text.
    const LogCategory category = fromRawValue(entry.cat, LogCategory::info);
    return m_facts.locale().toString(moment, u"MM-dd HH:mm:ss"_s) + u" ["_s + localizedName(category) + u"] "_s
        + entry.msg;
}

QByteArray LogStore::exportContent(qint64 budget) const
{
    return logExportText(diagnosticHeader(), exportText(), budget);
}

std::optional<QString> LogStore::exportFile() const
{
    const std::optional<QString> folder = privateExportFolder();
    if (!folder)
        return std::nullopt;
    // The name goes down to the minute, so a second export within the same minute replaces the
    // first.
    QString path = QDir(*folder).filePath(logExportFileName(m_clock.now(), m_facts.timeZone()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::nullopt;
    // Set before any content is written, so the log text is never in a file that others may read.
    if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        file.cancelWriting();
        return std::nullopt;
    }
    file.write(exportContent(shareBudget));
    // commit also fails after an earlier write error, which is why the result of write is not
    // looked at.
    if (!file.commit())
        return std::nullopt;
    return path;
}

QString LogStore::diagnosticHeader() const
{
    return u"Tavik VPN "_s + appVersion(m_facts) + u" ("_s + appBuild(m_facts) + u") · macOS "_s
        + osVersionString(m_facts) + u" · "_s + deviceModelName(m_facts);
}

QString LogStore::localizedName(LogCategory category)
{
    return localized(u"logs.cat."_s + rawValue(category));
}

QString LogStore::logExportFileName(const QDateTime& date, const QTimeZone& zone)
{
    return u"tavik-log-"_s + QLocale::c().toString(date.toTimeZone(zone), u"yyyyMMdd-HHmm"_s) + u".txt"_s;
}

QByteArray LogStore::logExportText(const QString& header, const QStringList& lines, qint64 budget)
{
    const QByteArray head = header.toUtf8() + "\n\n";
    qint64 remaining = budget - head.size();
    qsizetype first = lines.size();
    bool cut = false;
    // Walks back from the newest line, counting UTF-8 bytes plus a newline. With a budget of 100,
    // a head of 20 and 30-byte lines, 80 bytes remain: less the 24 of the marker, 56 hold the
    // first line; then 50 remain, 26 are usable, and the next line is cut. The marker's room is
    // set aside even if nothing is cut in the end.
    while (first > 0) {
        const qint64 size = lines[first - 1].toUtf8().size() + 1;
        if (remaining - omittedMarker.size() < size) {
            cut = true;
            break;
        }
        remaining -= size;
        --first;
    }
    QByteArray text = head;
    if (cut)
        text += omittedMarker;
    for (qsizetype i = first; i < lines.size(); ++i)
        text += lines[i].toUtf8() + '\n';
    return text;
}

std::optional<QString> privateExportFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset variable reads as an empty string, which is not an absolute path, so it leads to
    // the cache folder as a relative value does.
    const QString base = QDir::isAbsolutePath(runtime)
        ? runtime
        : QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        return std::nullopt;
    QString folder = QDir(base).filePath(u"tavik/exports"_s);
    if (!makePrivateFolder(folder))
        return std::nullopt;
    return folder;
}

} // namespace tavik
