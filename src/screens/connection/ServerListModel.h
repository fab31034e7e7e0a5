// The server list: what it shows of the catalogue (the automatic entries, the mobile internet section, the countries
// and the servers kept for a manual choice), the search, the opened group, the latencies, the refresh and the pick.
// The list works on a snapshot of the catalogue taken when it loads, ordered by latency at that moment; the manual
// servers, the automatic entries, the selection and the cellular flags are followed live while it is shown.
//
// A pick selects the server and closes the list at once; a connection that is up or coming up then moves to the
// server through the VPN manager's one move, which outlives the list. Everything belongs to the main thread.
#pragma once

#include "access/AccessConfiguration.h"
#include "access/PingManager.h"
#include "access/ServerDisplayNames.h"
#include "access/ServersCache.h"
#include "api/APIClient.h"
#include "base/Clock.h"
#include "base/Notifications.h"
#include "base/TaskScope.h"
#include "screens/connection/ServerCountryGrouping.h"
#include "screens/connection/ServerListRows.h"
#include "vpn/VPNManager.h"

#include <QObject>
#include <QStringList>
#include <QtQmlIntegration>

namespace tavik {

class ServerListModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The server list is made by the application")
    // The list's page: section headers, automatic entries, search hits and group rows.
    Q_PROPERTY(tavik::ServerListRows* rows READ rows CONSTANT)
    // The page of the opened group: one card per server.
    Q_PROPERTY(tavik::ServerListRows* groupRows READ groupRows CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // "loading", "nothingFound" or "list".
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(bool isGroupOpen READ isGroupOpen NOTIFY pathChanged)
    Q_PROPERTY(QString groupTitle READ groupTitle NOTIFY pathChanged)
    Q_PROPERTY(QString groupFooter READ groupFooter NOTIFY pathChanged)

public:
    struct Services {
        VPNManager& manager;
        AccessConfiguration& access;
        ServersCache& catalogue;
        PingManager& pings;
        ServerDisplayNames& displayNames;
        APIClient& api;
        Notifications& notifications;
        Clock& clock;
    };
    // A catalogue synced less than this long ago is shown as it is, without asking the service again.
    static constexpr Duration freshCatalogue = std::chrono::seconds(60);
    // The prefix of a route that opens a group of the mobile section.
    static inline const QString mobileRoute = QStringLiteral("lte:");

    explicit ServerListModel(Services services, QObject* parent = nullptr);
    ~ServerListModel() override;

    ServerListRows* rows() { return &m_rows; }
    ServerListRows* groupRows() { return &m_groupRows; }
    const ServerListRows* rows() const { return &m_rows; }
    const ServerListRows* groupRows() const { return &m_groupRows; }
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    QString content() const;
    bool isRefreshing() const { return m_isRefreshing; }
    bool isLoadingServers() const { return m_isLoadingServers; }
    bool isGroupOpen() const { return !m_path.isEmpty(); }
    const QStringList& path() const { return m_path; }
    QString groupTitle() const { return m_groupTitle; }
    QString groupFooter() const { return m_groupFooter; }
    const ServerListSections& sections() const { return m_sections; }

    // The list is shown: it starts afresh (no search, no opened group, no snapshot) and loads.
    Q_INVOKABLE void appear();
    // The list is hidden: its loads end, and it follows nothing until it appears again.
    Q_INVOKABLE void disappear();
    // Pull-to-refresh: the catalogue from the service and every latency anew.
    Q_INVOKABLE void refresh();
    // A row of the list's page: a card picks its server; a group row picks its only server or opens the group.
    Q_INVOKABLE void activate(int row);
    // A card of the opened group picks its server.
    Q_INVOKABLE void activateInGroup(int row);
    Q_INVOKABLE void goBack();
    // Asks the host to close the list.
    Q_INVOKABLE void close();

    // Makes the server the selected one and closes the list; a connection that is up or coming up moves to it.
    void select(const Server& server);

    Task<> loadServers(bool force, std::stop_token stop = {});
    Task<> loadCountries(std::stop_token stop = {});

Q_SIGNALS:
    void searchTextChanged();
    void contentChanged();
    void isRefreshingChanged();
    void pathChanged();

private:
    Task<> startUp(std::stop_token stop);
    Task<> refreshNow(std::stop_token stop);
    void takeSnapshot();
    void setLoading(bool loading);
    void setRefreshing(bool refreshing);
    void openRoute(const QString& route);
    ServerListInputs inputs() const;
    // Arranges the catalogue again and shows it.
    void rebuild();
    // Shows the arrangement as the search text and the automatic entries filter it.
    void applySearch();
    QList<ServerRow> listRows() const;
    QList<ServerRow> groupPageRows();
    void tellAlikeRowsApart(QList<ServerRow>& rows) const;
    ServerRow card(const Server& server, bool showsCountry) const;
    ServerRow groupRow(const ServerCountryGrouping::Country& group, bool mobile) const;
    std::optional<QString> selectedId() const;

    VPNManager& m_manager;
    SessionState& m_state;
    AccessConfiguration& m_access;
    ServersCache& m_catalogue;
    PingManager& m_pings;
    ServerDisplayNames& m_names;
    APIClient& m_api;
    Notifications& m_notifications;
    Clock& m_clock;

    bool m_shown = false;
    QList<Server> m_servers;
    QStringList m_sortedServerIds;
    bool m_isLoadingServers = true;
    bool m_isRefreshing = false;
    QString m_searchText;
    QStringList m_path;
    QString m_groupTitle;
    QString m_groupFooter;
    QString m_content;
    ServerListArrangement m_arrangement;
    ServerListSections m_sections;
    std::optional<QString> m_selectedId;

    ServerListRows m_rows;
    ServerListRows m_groupRows;
    // The loads of one appearance, ended when the list is hidden.
    TaskScope m_appearance;
    // What a pick starts, which outlives the list.
    TaskScope m_picks;
};

// The line under a country: its only city, unless that is the country's own name, else how many cities it has.
QString countryRowSubtitle(const QList<Server>& items, const QStringList& cities, const ServerDisplayNames& names);
// The line under a group of the mobile section: the Crimea hint, else its distinct labels joined by a middle dot.
QString lteGroupSubtitle(const QList<Server>& items, const ServerDisplayNames& names);

} // namespace tavik
