#include "models/LogStore.h"

#include "base/Localization.h"
#include "support/Fakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

// Midnight of 2026-01-01 UTC, where the virtual clock starts.
constexpr double origin = 1767225600.0;

QByteArray line(double ts, const char* cat, const char* msg)
{
    return "{\"ts\":" + QByteArray::number(ts, 'f', 3) + ",\"cat\":\"" + cat + "\",\"msg\":\"" + msg + "\"}\n";
}

QByteArray lines(int from, int to)
{
    QByteArray text;
    for (int i = from; i < to; ++i)
        text += line(origin + i, "info", QByteArray::number(i).constData());
    return text;
}

int modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

class LogStoreTest : public testing::Test {
protected:
    LogStoreTest() { group.container = container.path(); }

    QString logPath() const { return container.filePath(u"vpn_events.jsonl"_s); }
    void write(const QByteArray& bytes) const
    {
        QFile file(logPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray contents() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const LogEntry& entry : store.readEntries())
            texts.append(entry.msg);
        return texts;
    }

    QTemporaryDir container;
    test::FakeAppGroup group;
    VirtualClock clock;
    test::FakeDeviceFacts facts;
    LogStore store {group, clock, facts};
};

} // namespace

TEST_F(LogStoreTest, AppendsOneCompactObjectALineAndReadsItBack)
{
    store.log(LogCategory::switching, u"Frankfurt → Amsterdam\nby the user"_s);
    clock.advance(std::chrono::milliseconds(250));
    store.append(u"mystery"_s, u"\"quoted\""_s);

    const QList<QByteArray> written = contents().split('\n');
    ASSERT_EQ(written.size(), 3);
    EXPECT_TRUE(written[2].isEmpty()) << "every line ends in a line feed";
    // Compact, with the members in the order of the entry's fields.
    EXPECT_EQ(written[0], R"({"ts":1767225600,"cat":"switch","msg":"Frankfurt → Amsterdam\nby the user"})");
    EXPECT_EQ(written[1], R"({"ts":1767225600.25,"cat":"mystery","msg":"\"quoted\""})");
    const QList<LogEntry> entries = store.readEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], (LogEntry {origin, u"switch"_s, u"Frankfurt → Amsterdam\nby the user"_s}));
    EXPECT_EQ(entries[1], (LogEntry {origin + 0.25, u"mystery"_s, u"\"quoted\""_s}));
    EXPECT_EQ(entries[1].id(), u"1767225600.25|\"quoted\""_s);
}

TEST_F(LogStoreTest, KeepsTheWholeFractionOfTheMomentAndReadsStampsCutToTheMillisecond)
{
    // A wall clock finer than a millisecond, as the system's is.
    class FineClock final : public Clock {
    public:
        QDateTime now() const override
        {
            return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), QTimeZone::utc());
        }
        double secondsSince1970() const override { return seconds; }
        Duration steady() const override { return {}; }
        std::shared_ptr<void> schedule(Duration, std::function<void()>) override { return {}; }
        double seconds = 0;
    };
    FineClock fine;
    // Half a second and a microsecond, near enough: a binary fraction, so that the sum is exact.
    fine.seconds = origin + 0.5 + 1.0 / (1 << 20);
    LogStore finer {group, fine, facts};
    // A line of an older build, whose stamps kept milliseconds.
    write(line(origin + 0.123, "info", "older"));
    finer.log(LogCategory::info, u"newer"_s);

    EXPECT_EQ(contents().split('\n').value(1), R"({"ts":1767225600.500001,"cat":"info","msg":"newer"})");
    const QList<LogEntry> entries = finer.readEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].ts, origin + 0.123);
    EXPECT_EQ(entries[1].ts, fine.seconds);
    EXPECT_EQ(finer.exportLine(entries[1]), finer.exportLine(entries[0]).replace(u"older"_s, u"newer"_s));
}

TEST_F(LogStoreTest, SkipsOnlyTheLinesThatDoNotDecode)
{
    const QByteArray bad[] = {
        "not json\n",
        "{\"ts\":1,\"cat\":\"net\"}\n",
        "{\"ts\":\"1\",\"cat\":\"net\",\"msg\":\"m\"}\n",
        "[1,2,3]\n",
        QByteArray("{\"ts\":1,\"cat\":\"net\",\"msg\":\"caf\xe9\"}\n"),
        QByteArray("\xff\xfe\n", 3),
    };
    for (const QByteArray& each : bad) {
        SCOPED_TRACE(each.toStdString());
        write(line(origin, "connect", "first") + "\n\n" + each + line(origin + 1, "net", "second"));
        EXPECT_EQ(messages(), (QStringList {u"first"_s, u"second"_s}));
    }
}

TEST_F(LogStoreTest, TrimsAFileOfMoreThanAThousandLinesToItsLastFiveHundred)
{
    struct Case {
        const char* name;
        QByteArray file;
        QByteArray expected; // empty: left untouched
    };
    // Blank lines do not count, and a cut drops them; undecodable lines are lines like any other.
    const QByteArray spaced = lines(0, 500) + "\n\n" + lines(500, 1000);
    const QByteArray withBadTail = lines(0, 998) + "not json\n" + QByteArray("\xff\n", 2) + lines(998, 999);
    const Case cases[] = {
        {"exactly a thousand", spaced, {}},
        {"a thousand and one", spaced + lines(1000, 1001), lines(501, 1001)},
        {"bad lines among the last", withBadTail,
            lines(501, 998) + "not json\n" + QByteArray("\xff\n", 2) + lines(998, 999)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.file);
        const int mode = modeOf(logPath());
        store.trimIfNeeded();
        EXPECT_EQ(contents(), c.expected.isEmpty() ? c.file : c.expected);
        EXPECT_EQ(modeOf(logPath()), mode);
    }
}

TEST_F(LogStoreTest, ReadsAndExportsOnlyTheNewestThousand)
{
    write(lines(0, 1500));
    const QStringList read = messages();
    ASSERT_EQ(read.size(), 1000);
    EXPECT_EQ(read.first(), u"500"_s);
    EXPECT_EQ(read.last(), u"1499"_s);
    EXPECT_EQ(store.exportText().size(), 1000);
}

TEST_F(LogStoreTest, ClearsTheFileAndStartsAFreshOneOnTheNextAppend)
{
    write(lines(0, 3));
    store.clear();
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_TRUE(store.readEntries().isEmpty());
    store.log(LogCategory::info, u"again"_s);
    EXPECT_EQ(messages(), QStringList {u"again"_s});
}

TEST_F(LogStoreTest, DoesNothingWithoutAContainer)
{
    group.container.reset();
    store.log(LogCategory::connect, u"dropped"_s);
    store.trimIfNeeded();
    store.clear();
    EXPECT_EQ(QDir(container.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList {});
    EXPECT_TRUE(store.readEntries().isEmpty());
    EXPECT_EQ(store.exportContent(LogStore::shareBudget),
        QByteArray("Tavik VPN 2.4.1 (87) \xc2\xb7 macOS 14.5.1 \xc2\xb7 Mac14,2\n\n"));
}

TEST_F(LogStoreTest, ExportLinesShowTheUsersTimeAndTheCategorysName)
{
    const Localization english(Language::english);
    facts.zone = QTimeZone(3 * 3600);
    write(line(origin + 0.999, "net", "up") + line(origin + 61, "mystery", "odd") + line(origin + 62, "core", "c"));
    EXPECT_EQ(store.exportText(),
        (QStringList {u"01-01 03:00:00 [Network] up"_s, u"01-01 03:01:01 [Info] odd"_s, u"01-01 03:01:02 [Core] c"_s}));
    EXPECT_EQ(LogStore::localizedName(LogCategory::switching), u"Switch"_s);
}

TEST(LogExport, KeepsTheNewestLinesThatFitWithRoomForTheMarker)
{
    const QString header = u"H"_s; // with the empty line, 3 bytes
    const QStringList lines = {u"oldest"_s, u"middle"_s, u"newest"_s}; // 7 bytes each with the line feed
    const QByteArray all = "H\n\noldest\nmiddle\nnewest\n";
    const QByteArray marker = "[older entries omitted]\n";
    struct Case {
        qint64 budget;
        QByteArray expected;
    };
    const Case cases[] = {
        {3 + 21 + 24, all},
        // The oldest line fits on its own (24 bytes for three lines) but not beside the marker.
        {3 + 21 + 23, "H\n\n" + marker + "middle\nnewest\n"},
        {3 + 24 + 7, "H\n\n" + marker + "newest\n"},
        {3 + 24 + 6, "H\n\n" + marker},
    };
    for (const Case& c : cases) {
        const QByteArray text = LogStore::logExportText(header, lines, c.budget);
        EXPECT_EQ(text, c.expected) << c.budget;
        EXPECT_LE(text.size(), c.budget);
    }
    EXPECT_EQ(LogStore::logExportText(header, {}, 10), QByteArray("H\n\n"));
    // Sizes are bytes, not characters.
    EXPECT_EQ(LogStore::logExportText(header, {u"ё"_s}, 3 + 24 + 2), "H\n\n" + marker);
}

TEST(LogExport, NamesTheFileWithAFixedGregorianTwentyFourHourForm)
{
    const QDateTime evening(QDate(2026, 3, 5), QTime(21, 7, 30), QTimeZone::utc());
    EXPECT_EQ(LogStore::logExportFileName(evening, QTimeZone::utc()), u"tavik-log-20260305-2107.txt"_s);
    EXPECT_EQ(LogStore::logExportFileName(evening, QTimeZone(3 * 3600)), u"tavik-log-20260306-0007.txt"_s);
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_EQ(LogStore::logExportFileName(evening, QTimeZone::utc()), u"tavik-log-20260305-2107.txt"_s);
    QLocale::setDefault(previous);
}

TEST_F(LogStoreTest, WritesTheExportIntoAFolderOnlyTheUserCanEnter)
{
    const QTemporaryDir runtime;
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // A folder left too open by someone else is closed again.
    ASSERT_TRUE(QDir(runtime.path()).mkpath(u"tavik/exports"_s));
    ::chmod(QFile::encodeName(runtime.filePath(u"tavik/exports"_s)).constData(), 0755);
    facts.zone = QTimeZone(3 * 3600);
    store.log(LogCategory::connect, u"hello"_s);

    const std::optional<QString> path = store.exportFile();
    qputenv("XDG_RUNTIME_DIR", previous);

    ASSERT_TRUE(path);
    EXPECT_EQ(*path, runtime.filePath(u"tavik/exports/tavik-log-20260101-0300.txt"_s));
    EXPECT_EQ(modeOf(QFileInfo(*path).path()), 0700);
    EXPECT_EQ(modeOf(*path), 0600);
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), store.diagnosticHeader().toUtf8() + "\n\n" + store.exportText().first().toUtf8() + "\n");
}

// Another process of the group appends while this one trims: every entry it wrote after the last trim must be there.
TEST_F(LogStoreTest, AppendsOfAnotherProcessSurviveConcurrentTrims)
{
    constexpr int count = 4000;
    write(lines(0, 1000));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int i = 0; i < count; ++i)
            store.append(u"info"_s, u"child "_s + QString::number(i));
        ::_exit(0);
    }
    int status = 0;
    bool exited = false;
    for (int round = 0; round < 1'000'000 && !exited; ++round) {
        store.trimIfNeeded();
        exited = ::waitpid(child, &status, WNOHANG) == child;
    }
    if (!exited) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(exited && WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // A trim only ever drops the oldest lines, so what is left is an unbroken run that ends with the last append.
    const QList<QByteArray> left = contents().split('\n');
    QList<int> numbers;
    for (const QByteArray& each : left) {
        if (each.isEmpty())
            continue;
        const QString message = QJsonDocument::fromJson(each).object().value(u"msg"_s).toString();
        numbers.append(message.startsWith(u"child "_s) ? message.mid(6).toInt() : -1);
    }
    ASSERT_FALSE(numbers.isEmpty());
    EXPECT_GT(numbers.first(), 0) << "the trims ran";
    EXPECT_EQ(numbers.last(), count - 1);
    for (qsizetype i = 1; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << "an entry was lost after child " << numbers[i - 1];
}
