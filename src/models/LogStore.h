// The event log: the client's diagnostic journal, one JSON object a line in "vpn_events.jsonl" of the app-group
// container, which the tunnel service appends to as well. Producers append; the log viewer reads, trims, clears and
// exports it as text.
#pragma once

#include "base/Clock.h"
#include "base/Enumeration.h"
#include "base/Json.h"
#include "platform/DeviceFacts.h"
#include "platform/KeyValueStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace tavik {

// Only connect, disconnect, reconnect, switch, net, error and info are written here; core and memory belong to the
// file's vocabulary and are read and shown all the same.
enum class LogCategory { connect, disconnect, reconnect, switching, core, memory, net, error, info };

template <> struct EnumerationCases<LogCategory> {
    static constexpr std::array cases {
        std::pair {LogCategory::connect, std::string_view("connect")},
        std::pair {LogCategory::disconnect, std::string_view("disconnect")},
        std::pair {LogCategory::reconnect, std::string_view("reconnect")},
        std::pair {LogCategory::switching, std::string_view("switch")},
        std::pair {LogCategory::core, std::string_view("core")},
        std::pair {LogCategory::memory, std::string_view("memory")},
        std::pair {LogCategory::net, std::string_view("net")},
        std::pair {LogCategory::error, std::string_view("error")},
        std::pair {LogCategory::info, std::string_view("info")},
    };
};

// One event. The category stays text: a line of another writer may carry one that this build does not know.
struct LogEntry {
    // Seconds since 1970 UTC, with fraction.
    double ts = 0;
    QString cat;
    // Any characters, line breaks too: JSON keeps them escaped, so an entry is always one line.
    QString msg;

    static constexpr auto fields = std::tuple {
        json::field("ts", &LogEntry::ts),
        json::field("cat", &LogEntry::cat),
        json::field("msg", &LogEntry::msg),
    };

    // The key of an entry in a list: the time stamp, "|" and the message.
    QString id() const;

    friend bool operator==(const LogEntry&, const LogEntry&) = default;
    friend size_t qHash(const LogEntry& entry, size_t seed = 0)
    {
        return qHashMulti(seed, entry.ts, entry.cat, entry.msg);
    }
};

class LogStore {
public:
    static inline const QString kFileName = QStringLiteral("vpn_events.jsonl");
    // Reading gives at most the newest readLimit entries; a trim cuts a file of more than readLimit lines to its
    // last trimmedLength.
    static constexpr qsizetype readLimit = 1000;
    static constexpr qsizetype trimmedLength = 500;
    // Byte budgets of the export text: the file the viewer shares, and the support attachment.
    static constexpr qint64 shareBudget = 26'214'400;
    static constexpr qint64 uploadBudget = 774'144;

    LogStore(AppGroup& appGroup, const Clock& clock, const DeviceFacts& facts);

    void log(LogCategory category, const QString& message);
    // Adds one line at the end of the file with a single write; it never trims. Dropped without a container.
    void append(const QString& category, const QString& message);

    // None when the app-group container is unavailable; then nothing below touches a file.
    std::optional<QString> eventLogFilePath() const;
    // The newest entries, oldest first. A line that does not decode, or is not UTF-8, is skipped on its own.
    QList<LogEntry> readEntries() const;
    // Cuts a file of more than readLimit non-empty lines to its last trimmedLength, unparsed. Appends of this or
    // another process wait for the trim, so none is lost between its read and its write.
    void trimIfNeeded();
    void clear();

    // The export lines of the entries that readEntries gives, oldest first.
    QStringList exportText() const;
    // The export text within the budget: the header, then the newest lines that fit.
    QByteArray exportContent(qint64 budget) const;
    // Writes the export for sharing into a folder only this user can enter; none when it cannot be written.
    std::optional<QString> exportFile() const;
    // "Tavik VPN 2.4.1 (87) · macOS 14.5.1 · Mac14,2".
    QString diagnosticHeader() const;
    // "05-17 09:03:12 [Network] message", in the user's locale and time zone.
    QString exportLine(const LogEntry& entry) const;

    static QString localizedName(LogCategory category);
    // "tavik-log-20260101-0930.txt": Gregorian date and 24-hour time in ASCII digits, whatever the user's settings.
    static QString logExportFileName(const QDateTime& date, const QTimeZone& zone);
    // The header and an empty line, "[older entries omitted]" when older lines had to go, and the newest lines that
    // fit, oldest first. Room for the marker is always kept, so a cut text stays within the budget.
    static QByteArray logExportText(const QString& header, const QStringList& lines, qint64 budget);

private:
    AppGroup& m_appGroup;
    const Clock& m_clock;
    const DeviceFacts& m_facts;
};

// A folder for files handed to other programs, that only this user can enter (0700): under the runtime folder of
// the session, else under the user's cache folder. None when it cannot be made so.
std::optional<QString> privateExportFolder();

} // namespace tavik
