/*
 * Copies the log store's entries into a list kept in the store's order and builds the shown rows
 * from it. A reload and a filter change both end in showEntries, which replaces all the rows at
 * once, so the filter never has to read the store again. Saving and sending run as tasks in the
 * model's scope and report through one optional result, whose properties change together on
 * resultChanged. The sending flag is raised before its task starts, which keeps a second send from
 * overlapping the first.
 */
#include "screens/support/LogViewModel.h"

#include "base/Localization.h"
#include "screens/support/OffThread.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSaveFile>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

struct CategoryLook {
    const char* symbol;
    const char* tone;
};

// Gives a category's symbol and tone. A string that fromRawValue does not recognise counts as
// info, so it gets "info.circle" and "tertiary" and never an empty symbol.
CategoryLook lookOf(const QString& category)
{
    const std::optional<LogCategory> known = fromRawValue<LogCategory>(category);
    switch (known.value_or(LogCategory::info)) {
    case LogCategory::connect:
        return {"checkmark.circle.fill", "tertiary"};
    case LogCategory::disconnect:
        return {"xmark.circle.fill", "critical"};
    case LogCategory::reconnect:
        return {"arrow.triangle.2.circlepath", "pending"};
    case LogCategory::switching:
        return {"arrow.left.arrow.right", "pending"};
    case LogCategory::core:
        return {"gearshape.fill", "tertiary"};
    case LogCategory::memory:
        return {"memorychip", "tertiary"};
    case LogCategory::net:
        return {"antenna.radiowaves.left.and.right", "tertiary"};
    case LogCategory::error:
        return {"exclamationmark.triangle.fill", "critical"};
    case LogCategory::info:
        break;
    }
    return {"info.circle", "tertiary"};
}

} // namespace

int LogRows::rowCount(const QModelIndex& parent) const
{
    // The list is flat: Qt asks for the children of a row by passing a valid parent, and the
    // answer must be 0.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QHash<int, QByteArray> LogRows::roleNames() const
{
    return {{MessageRole, "message"}, {DetailRole, "detail"}, {SymbolRole, "symbol"}, {SymbolToneRole, "symbolTone"},
        {IsCriticalRole, "isCritical"}};
}

QVariant LogRows::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LogEntry& entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case MessageRole:
        return entry.msg;
    case DetailRole: {
        // The stored time is in seconds and Qt wants milliseconds, so 90 becomes 90000; the cast
        // drops what is left below a millisecond.
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(entry.ts * 1000)).toLocalTime();
        const LogCategory category = fromRawValue<LogCategory>(entry.cat, LogCategory::info);
        return QLocale().toString(time, u"dd.MM HH:mm:ss"_s) + u" · "_s + LogStore::localizedName(category);
    }
    case SymbolRole:
        return QString::fromLatin1(lookOf(entry.cat).symbol);
    case SymbolToneRole:
        return QString::fromLatin1(lookOf(entry.cat).tone);
    case IsCriticalRole:
        // These are the two categories that lookOf gives the "critical" tone, so a change to one
        // place needs the same change in the other.
        return entry.cat == u"disconnect"_s || entry.cat == u"error"_s;
    default:
        return {};
    }
}

void LogRows::replace(QList<LogEntry> entries)
{
    // Taken before the move overwrites the list. A replacement of equal length resets the model
    // but emits no countChanged.
    const int before = count();
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

LogViewModel::LogViewModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{
    // canSendToSupport reads the remote configuration on each call and keeps no copy, so the
    // store's signal is passed straight on as this model's own.
    connect(&m_services.remoteConfig, &RemoteAppConfigStore::supportChatEnabledChanged, this,
        &LogViewModel::canSendToSupportChanged);
}

bool LogViewModel::shows(Filter filter, const QString& category)
{
    switch (filter) {
    case All:
        return true;
    case Problems:
        return category == u"disconnect"_s || category == u"error"_s || category == u"reconnect"_s
            || category == u"switch"_s;
    case Core:
        return category == u"core"_s || category == u"memory"_s;
    }
    // Reached only by a number outside the enum, which then filters nothing out.
    return true;
}

QList<LogEntry> LogViewModel::visibleEntries(const QList<LogEntry>& entries, Filter filter)
{
    QList<LogEntry> visible;
    // Walks from the back to turn the order round: connect, error, disconnect under Problems gives
    // disconnect, error.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        if (shows(filter, it->cat))
            visible.append(*it);
    return visible;
}

void LogViewModel::setFilter(Filter filter)
{
    if (m_filter == filter)
        return;
    // The new value is stored before the signal, so a handler that reads the filter gets it. The
    // rows follow after the signal.
    m_filter = filter;
    Q_EMIT filterChanged();
    showEntries();
}

void LogViewModel::showEntries()
{
    m_rows.replace(visibleEntries(m_entries, m_filter));
}

void LogViewModel::appeared()
{
    reload();
}

void LogViewModel::reload()
{
    // The list is read before the store is trimmed, so entries that the trim drops stay on screen
    // until the next reload.
    m_entries = m_services.log.readEntries();
    m_services.log.trimIfNeeded();
    showEntries();
}

void LogViewModel::clear()
{
    m_services.log.clear();
    // Reads the store again instead of just emptying the rows, so the viewer shows what the store
    // really holds after the clearing.
    reload();
}

void LogViewModel::save()
{
    m_tasks.spawn(u"log save"_s, [this](std::stop_token stop) { return saveTo(stop); });
}

Task<> LogViewModel::saveTo(std::stop_token stop)
{
    const QString name = LogStore::logExportFileName(m_services.clock.now(), QTimeZone::systemTimeZone());
    const std::optional<QString> path = co_await m_services.dialogs.saveFile(name);
    // Without a path there is nothing to write, and the task ends with no result shown.
    if (!path || stop.stop_requested())
        co_return;
    // Exported only once the dialog has given a path, so the content is as of that moment and not
    // of the click on save.
    const QByteArray content = m_services.log.exportContent(LogStore::shareBudget);
    const QString& target = *path;
    // Both values are captured by copy, target too although it is a reference here, so the worker
    // shares no variable with this coroutine.
    const bool written = co_await offThread<bool>([target, content] {
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // The return value needs no check: QSaveFile remembers a failed write, and commit then
        // returns false and leaves a file already at the target as it was.
        file.write(content);
        return file.commit();
    });
    // A log that did not reach its file says so; one that did needs no word.
    if (!written)
        setResult({false, false, localized("logs.save_failed")});
}

void LogViewModel::sendToSupport()
{
    if (m_sending || !canSendToSupport())
        return;
    // Set before the task is spawned, so a second call meets the check above even if the first has
    // not got as far as the network.
    m_sending = true;
    Q_EMIT isSendingToSupportChanged();
    m_tasks.spawn(u"log to support"_s, [this](std::stop_token stop) { return send(stop); });
}

Task<> LogViewModel::send(std::stop_token stop)
{
    const bool sent = co_await m_services.support.sendLogs(std::nullopt, stop);
    QString message;
    if (sent)
        message = localized("logs.sent_support");
    else
        message = m_services.support.errorText().value_or(localized("support.error.send_file"));
    // Success fills both flags: the result is good and it offers the chat. The result is set
    // before the sending flag drops, so a view that sees sending end already has the message.
    setResult({sent, sent, message});
    m_sending = false;
    Q_EMIT isSendingToSupportChanged();
}

void LogViewModel::setResult(Result result)
{
    m_result = std::move(result);
    Q_EMIT resultChanged();
}

void LogViewModel::dismissResult()
{
    if (!m_result)
        return;
    // Cleared before the signal, so the properties that hang on resultChanged read false and an
    // empty message.
    m_result.reset();
    Q_EMIT resultChanged();
}

void LogViewModel::openSupportChat()
{
    dismissResult();
    Q_EMIT m_services.notifications.supportReplyOpenRequested();
}

} // namespace tavik
