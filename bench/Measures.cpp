#include "Measures.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace tavik::bench {

using namespace Qt::StringLiterals;

double monotonicMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

namespace {

// The sum of the lines of the process's memory summary that start with these names, in KiB.
std::optional<double> rollupKiB(qint64 pid, const QList<QByteArray>& names)
{
    QFile rollup(u"/proc/%1/smaps_rollup"_s.arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<double> sum;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        for (const QByteArray& name : names) {
            if (line.startsWith(name + ':'))
                sum = sum.value_or(0) + line.mid(name.size() + 1).trimmed().split(' ').value(0).toDouble();
        }
    }
    return sum;
}

} // namespace

std::optional<double> pssKiB(qint64 pid)
{
    return rollupKiB(pid, {"Pss"});
}

std::optional<double> anonymousKiB(qint64 pid)
{
    return rollupKiB(pid, {"Anonymous"});
}

double processorSeconds(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The program's name, in parentheses, may hold spaces: the fields are counted after its end.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // utime and stime are the 14th and 15th fields of the line, the 12th and 13th after the name.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

int descriptorCount(qint64 pid)
{
    return int(QDir(u"/proc/%1/fd"_s.arg(pid)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

int coresInThisNetwork()
{
    const auto networkOf = [](const QString& pid) { return QFileInfo(u"/proc/%1/ns/net"_s.arg(pid)).symLinkTarget(); };
    const QString network = networkOf(QString::number(QCoreApplication::applicationPid()));
    int found = 0;
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        const QString program = QFileInfo(QFileInfo(u"/proc/%1/exe"_s.arg(entry)).symLinkTarget()).fileName();
        if ((program == u"v2ray"_s || program == u"xray"_s) && networkOf(entry) == network)
            ++found;
    }
    return found;
}

std::optional<qint64> coreStartedBy(qint64 parent)
{
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QString program = QFileInfo(QFileInfo(u"/proc/%1/exe"_s.arg(entry)).symLinkTarget()).fileName();
        if (program != u"v2ray"_s && program != u"xray"_s)
            continue;
        QFile stat(u"/proc/%1/stat"_s.arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The parent is the second field after the program's name.
        const QByteArray text = stat.readAll();
        if (text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong() == parent)
            return pid;
    }
    return std::nullopt;
}

int tunnelTables()
{
    QProcess nft;
    nft.start(u"nft"_s, {u"list"_s, u"tables"_s});
    if (!nft.waitForFinished(10000))
        return -1;
    return int(QString::fromUtf8(nft.readAllStandardOutput()).count(u"tavik"_s));
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::ranges::sort(values);
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool waitUntil(const std::function<bool()>& condition, int milliseconds)
{
    if (condition())
        return true;
    // A blocking loop, woken by a timer: a loop that only polls would keep a core busy and spoil the figures of idle.
    const QDeadlineTimer deadline(milliseconds);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    loop.exec();
    return condition();
}

void pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void report(const char* name, double value)
{
    std::printf("figure %s %.6g\n", name, value);
    std::fflush(stdout);
}

} // namespace tavik::bench
