#include "platform/linux/SocketVPNTunnel.h"

#include "base/Json.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// A member that the service does not keep takes its default; one that it keeps is read strictly by its type.
template <typename T> struct OrDefault {
    static T read(const json::Slot& slot) { return slot.missing() ? T {} : json::Strict<T>::read(slot); }
    static std::optional<QJsonValue> write(const T& value, const json::WriteOptions& options)
    {
        return json::Strict<T>::write(value, options);
    }
};
template <typename T> inline constexpr OrDefault<T> orDefault;

const QString connectOnAnyInterface = u"connectOnAnyInterface"_s;

// The on-demand rules by their names.
struct OnDemandRules {
    static QList<OnDemandRule> read(const json::Slot& slot)
    {
        QList<OnDemandRule> rules;
        for (const QString& name : OrDefault<QStringList>::read(slot)) {
            if (name != connectOnAnyInterface)
                slot.fail(json::DecodeError::Kind::dataCorrupted, u"unknown on-demand rule "_s + name);
            rules.append(OnDemandRule::connectOnAnyInterface);
        }
        return rules;
    }
    static std::optional<QJsonValue> write(const QList<OnDemandRule>& rules, const json::WriteOptions&)
    {
        QJsonArray names;
        for (OnDemandRule rule : rules) {
            switch (rule) {
            case OnDemandRule::connectOnAnyInterface:
                names.append(connectOnAnyInterface);
                break;
            }
        }
        return names;
    }
};

// The configuration as the service keeps it.
struct SavedConfiguration : TunnelConfiguration {
    static constexpr auto fields = std::tuple {
        json::field("localizedDescription", &TunnelConfiguration::localizedDescription, orDefault<QString>),
        json::field("isEnabled", &TunnelConfiguration::isEnabled, orDefault<bool>),
        json::field("providerBundleIdentifier", &TunnelConfiguration::providerBundleIdentifier, orDefault<QString>),
        json::field("serverAddress", &TunnelConfiguration::serverAddress, orDefault<QString>),
        json::field("providerConfiguration", &TunnelConfiguration::providerConfiguration, orDefault<QJsonObject>),
        json::field("onDemandRules", &TunnelConfiguration::onDemandRules, OnDemandRules {}),
        json::field("isOnDemandEnabled", &TunnelConfiguration::isOnDemandEnabled, orDefault<bool>),
    };
};

Error unreadable(const QString& what)
{
    return {TunnelClient::errorDomain.toString(), TunnelClient::unreadableReply,
        u"The tunnel service's reply cannot be read: "_s + what};
}

} // namespace

SocketVPNTunnel::SocketVPNTunnel(TunnelClient& client)
    : m_client(client)
{
    connect(&m_client, &TunnelClient::connectionChanged, this, &SocketVPNTunnel::connectionChanged);
    connect(&m_client, &TunnelClient::statusEvent, this, [this](const QJsonObject& event) {
        m_statusEventCame = true;
        takeStatus(event);
    });
    if (m_client.isConnected())
        connectionChanged(true);
    m_client.open();
}

SocketVPNTunnel::~SocketVPNTunnel()
{
    // The scopes drain after this body; nothing the client says may reach this object meanwhile.
    QObject::disconnect(&m_client, nullptr, this, nullptr);
    m_statusQuery.cancelAll();
}

Task<QList<TunnelConfiguration>> SocketVPNTunnel::loadAll(std::stop_token stop)
{
    const QJsonObject reply = co_await m_client.request(u"load"_s, {}, stop);
    const QJsonValue saved = reply.value(u"configuration"_s);
    if (saved.isUndefined() || saved.isNull())
        co_return QList<TunnelConfiguration> {};
    try {
        co_return QList<TunnelConfiguration> {json::decode<SavedConfiguration>(saved)};
    } catch (const json::DecodeError& error) {
        throw unreadable(error.description());
    }
}

Task<> SocketVPNTunnel::save(TunnelConfiguration configuration, std::stop_token stop)
{
    const QJsonObject saved = json::encodeObject(SavedConfiguration {std::move(configuration)});
    co_await m_client.request(u"save"_s, {{u"configuration"_s, saved}}, stop);
}

Task<> SocketVPNTunnel::start(QJsonObject options, std::stop_token stop)
{
    co_await m_client.request(u"start"_s, {{u"options"_s, options}}, stop);
}

void SocketVPNTunnel::stop()
{
    m_stops.spawn(u"tunnel stop"_s, [this](std::stop_token stop) { return requestStop(stop); });
}

Task<> SocketVPNTunnel::requestStop(std::stop_token stop)
{
    co_await m_client.request(u"stop"_s, {}, stop);
}

Task<std::optional<Error>> SocketVPNTunnel::lastDisconnectError(std::stop_token stop)
{
    const QJsonObject reply = co_await m_client.request(u"status"_s, {}, stop);
    const QJsonValue recorded = reply.value(u"lastDisconnectError"_s);
    if (!recorded.isObject())
        co_return std::nullopt;
    const QJsonObject error = recorded.toObject();
    co_return Error(error.value(u"domain"_s).toString(), error.value(u"code"_s).toInteger(),
        error.value(u"description"_s).toString());
}

Task<std::optional<QByteArray>> SocketVPNTunnel::sendProviderMessage(QByteArray message, std::stop_token stop)
{
    // The service reads a message as the request it stands for: a JSON object as that object, any other as text.
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(message, &parseError);
    const bool isObject = parseError.error == QJsonParseError::NoError && document.isObject();
    const QJsonValue data = isObject ? QJsonValue(document.object()) : QJsonValue(QString::fromUtf8(message));
    const QJsonObject reply = co_await m_client.request(u"message"_s, {{u"data"_s, data}}, stop);
    const QJsonValue answer = reply.value(u"data"_s);
    if (answer.isUndefined() || answer.isNull())
        co_return std::nullopt;
    if (answer.isString())
        co_return answer.toString().toUtf8();
    co_return json::compact(answer);
}

void SocketVPNTunnel::connectionChanged(bool connected)
{
    m_statusQuery.cancelAll();
    m_statusEventCame = false;
    if (!connected) {
        // A service that said its tunnel is down before it went, as a stopped one does, leaves it down; one that
        // vanished with a tunnel up leaves nothing known.
        if (m_status != TunnelStatus::disconnected)
            setStatus(TunnelStatus::invalid);
        Q_EMIT serviceAvailabilityChanged(false);
        return;
    }
    m_statusQuery.spawn(u"tunnel status"_s, [this](std::stop_token stop) { return refreshStatus(stop); });
    Q_EMIT serviceAvailabilityChanged(true);
}

Task<> SocketVPNTunnel::refreshStatus(std::stop_token stop)
{
    // Should the connection end before the answer, its end has told the status already.
    const QJsonObject reply = co_await m_client.request(u"status"_s, {}, stop);
    // The service tells every change on the connection as an event, so the latest event is the status now. The
    // reply is taken only while none has come, since it may be read after events that followed it.
    if (!m_statusEventCame)
        takeStatus(reply);
}

void SocketVPNTunnel::takeStatus(const QJsonObject& members)
{
    if (const auto status = fromRawValue<TunnelStatus>(members.value(u"status"_s).toString()))
        setStatus(*status);
}

void SocketVPNTunnel::setStatus(TunnelStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusDidChange();
}

} // namespace tavik
