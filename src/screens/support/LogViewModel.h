// The diagnostics log viewer: the event log newest first under a three-way filter, read when the viewer opens and
// on request; saved as a text file where the user chooses; sent to support as an attachment of the chat; cleared.
// After a send it says how it went, and after a good one it offers to open the chat.
#pragma once

#include "access/RemoteAppConfigStore.h"
#include "base/Clock.h"
#include "base/Notifications.h"
#include "base/TaskScope.h"
#include "models/LogStore.h"
#include "platform/FileDialogs.h"
#include "screens/support/SupportChatStore.h"

#include <QAbstractListModel>
#include <QObject>
#include <QtQmlIntegration>

namespace tavik {

class LogRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The rows belong to the log viewer")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { MessageRole = Qt::UserRole + 1, DetailRole, SymbolRole, SymbolToneRole, IsCriticalRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    const LogEntry& at(int row) const { return m_entries.at(row); }
    void replace(QList<LogEntry> entries);

Q_SIGNALS:
    void countChanged();

private:
    QList<LogEntry> m_entries;
};

class LogViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(tavik::LogRows* rows READ rows CONSTANT)
    Q_PROPERTY(Filter filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(bool canSendToSupport READ canSendToSupport NOTIFY canSendToSupportChanged)
    Q_PROPERTY(bool isSendingToSupport READ isSendingToSupport NOTIFY isSendingToSupportChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
    Q_PROPERTY(bool resultOk READ resultOk NOTIFY resultChanged)
    Q_PROPERTY(bool resultOffersChat READ resultOffersChat NOTIFY resultChanged)
    Q_PROPERTY(QString resultMessage READ resultMessage NOTIFY resultChanged)

public:
    enum Filter { All, Problems, Core };
    Q_ENUM(Filter)

    struct Services {
        LogStore& log;
        SupportChatStore& support;
        RemoteAppConfigStore& remoteConfig;
        FileDialogs& dialogs;
        Notifications& notifications;
        Clock& clock;
    };

    explicit LogViewModel(Services services, QObject* parent = nullptr);

    LogRows* rows() { return &m_rows; }
    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);
    bool canSendToSupport() const { return m_services.remoteConfig.supportChatEnabled(); }
    bool isSendingToSupport() const { return m_sending; }
    bool hasResult() const { return m_result.has_value(); }
    bool resultOk() const { return m_result && m_result->ok; }
    bool resultOffersChat() const { return m_result && m_result->offersChat; }
    QString resultMessage() const { return m_result ? m_result->message : QString(); }

    // Whether an entry of this category shows under the filter; a category the build does not know shows only
    // under all.
    static bool shows(Filter filter, const QString& category);
    // The entries of the filter, newest first.
    static QList<LogEntry> visibleEntries(const QList<LogEntry>& entries, Filter filter);

    // Each time the viewer is shown.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void clear();
    Q_INVOKABLE void save();
    Q_INVOKABLE void sendToSupport();
    Q_INVOKABLE void openSupportChat();
    Q_INVOKABLE void dismissResult();

    Task<> saveTo(std::stop_token stop);

Q_SIGNALS:
    void filterChanged();
    void canSendToSupportChanged();
    void isSendingToSupportChanged();
    void resultChanged();

private:
    struct Result {
        bool ok = false;
        bool offersChat = false;
        QString message;
    };

    void showEntries();
    void setResult(Result result);
    Task<> send(std::stop_token stop);

    Services m_services;
    LogRows m_rows;
    QList<LogEntry> m_entries;
    Filter m_filter = All;
    bool m_sending = false;
    std::optional<Result> m_result;
    TaskScope m_tasks;
};

} // namespace tavik
