/*
 * Checks how a failed connection attempt is turned into the one cause that the user is told about.
 * The small builders make errors and contexts, tables pair them with the expected cause, and
 * classifyConnectionFailure decides from both. A failed configuration refresh is weighed first,
 * then the lack of a network, then the error's domain, code and description, with the transport
 * choosing between an unreachable server and blocked UDP. The error of the last disconnect matters
 * only when the tunnel did not come up. The remaining tests cover the transport's name, the
 * causes' raw texts and translations, and the short form for the log.
 */
#include "models/ConnectionFailureCause.h"

#include "base/Localization.h"
#include "models/ErrorDomains.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;
using Cause = ConnectionFailureCause;

namespace {

Error error(QStringView domain, qint64 code, QStringView description = {})
{
    return {domain.toString(), code, description.toString()};
}

// Puts one error beneath another as its cause. Nested calls build longer chains, which the test of
// the last disconnect uses to see how deep the search goes.
Error wrapping(Error outer, Error inner)
{
    return outer.causedBy(std::move(inner));
}

// The one failure for which the classifier looks at the last disconnect, so the disconnect cases
// all start from it.
Error tunnelDown()
{
    return error(errorDomain::vpnManager, VPNManagerCode::tunnelDidNotComeUp);
}

ConnectionFailureContext afterDisconnect(Error disconnect, bool hysteria = false)
{
    ConnectionFailureContext context;
    context.lastDisconnectError = std::move(disconnect);
    context.hysteriaTransport = hysteria;
    return context;
}

// Takes a flag so that a case can pass the result of isHysteriaTransport and cover the name check
// and the classification together.
ConnectionFailureContext onHysteria(bool hysteria = true)
{
    ConnectionFailureContext context;
    context.hysteriaTransport = hysteria;
    return context;
}

ConnectionFailureContext offline()
{
    ConnectionFailureContext context;
    context.networkAvailable = false;
    return context;
}

// The network can be switched off along with the refresh failure, to show which of the two wins.
ConnectionFailureContext afterRefreshFailure(ConfigRefreshFailure failure, bool networkAvailable = true)
{
    ConnectionFailureContext context;
    context.refreshFailure = failure;
    context.networkAvailable = networkAvailable;
    return context;
}

struct Case {
    const char* what;
    Error error;
    ConnectionFailureContext context;
    Cause expected;
};

} // namespace

TEST(ConnectionFailure, NamesTheCauseOfTheFailedAttempt)
{
    const ConnectionFailureContext plain;
    const ConnectionFailureContext hysteria = onHysteria();
    // Many rows fix an order between rules. The first has an expired subscription, no network and
    // a permission error at once, and the subscription wins. "The PlugIn crashed" with manager
    // code -1 gives extensionUnavailable, while the same code without a description gives
    // noServerConfig, so the description is looked at before that code. "Permission denied" counts
    // in any letter case, but only in the configuration and VPN domains; elsewhere it stays
    // unknown. Hysteria turns an unreachable server into udpBlocked and leaves unknown causes
    // alone.
    const Case cases[] = {
        {"an expired subscription wins over everything",
            error(errorDomain::vpnConfiguration, 10, u"Permission denied"_s),
            afterRefreshFailure(ConfigRefreshFailure::subscriptionExpired, false), Cause::subscriptionExpired},
        {"a blocked account", error(errorDomain::url, -1001), afterRefreshFailure(ConfigRefreshFailure::accountBlocked),
            Cause::accountBlocked},
        {"no network, even with a permission error", error(errorDomain::vpnConfiguration, 10), offline(),
            Cause::noInternet},
        {"no network", error(errorDomain::vpnManager, -1), offline(), Cause::noInternet},
        {"configuration code 10", error(errorDomain::vpnConfiguration, 10), plain, Cause::vpnPermissionDenied},
        {"configuration saying permission denied", error(errorDomain::vpnConfiguration, 4, u"PERMISSION Denied"_s),
            plain, Cause::vpnPermissionDenied},
        {"configuration, other", error(errorDomain::vpnConfiguration, 4, u"Invalid"_s), plain,
            Cause::vpnConfigurationFailed},
        {"VPN connection failed", error(errorDomain::vpn, 3), plain, Cause::tunnelStartFailed},
        {"VPN code 1", error(errorDomain::vpn, 1), plain, Cause::vpnConfigurationFailed},
        {"VPN code 5", error(errorDomain::vpn, 5), plain, Cause::vpnConfigurationFailed},
        {"VPN saying permission denied", error(errorDomain::vpn, 5, u"permission denied"_s), plain,
            Cause::vpnPermissionDenied},
        {"the agent", error(errorDomain::vpnAgent, 1), plain, Cause::extensionUnavailable},
        {"no loaded tunnel configuration", error(errorDomain::noTunnelConfiguration, 1), plain,
            Cause::vpnConfigurationFailed},
        {"a plugin in the description", error(errorDomain::vpnManager, -1, u"The PlugIn crashed"_s), plain,
            Cause::extensionUnavailable},
        {"an appex in the description", error(u"Other", 7, u"appex gone"), plain, Cause::extensionUnavailable},
        {"a packet tunnel in the description", error(u"Other", 7, u"PacketTunnel exited"), plain,
            Cause::extensionUnavailable},
        {"permission denied elsewhere", error(u"Other", 7, u"permission denied"), plain, Cause::unknown},
        {"no configuration for the server", error(errorDomain::vpnManager, -1), plain, Cause::noServerConfig},
        {"no internet through the tunnel", error(errorDomain::vpnManager, -4), plain, Cause::serverUnreachable},
        {"no internet through a Hysteria tunnel", error(errorDomain::vpnManager, -4), hysteria, Cause::udpBlocked},
        {"another manager code", error(errorDomain::vpnManager, -2), hysteria, Cause::unknown},
        {"the tunnel did not come up", tunnelDown(), plain, Cause::serverUnreachable},
        {"a Hysteria tunnel did not come up", tunnelDown(), hysteria, Cause::udpBlocked},
        {"a URL error", error(errorDomain::url, -1004), plain, Cause::serverUnreachable},
        {"a URL error on Hysteria", error(errorDomain::url, -1004), onHysteria(isHysteriaTransport(u"Hysteria"_s)),
            Cause::udpBlocked},
        {"an unknown domain", error(u"NSPOSIXErrorDomain", 61), hysteria, Cause::unknown},
    };
    for (const auto& [what, failure, context, expected] : cases)
        EXPECT_EQ(classifyConnectionFailure(failure, context), expected) << what;
}

TEST(ConnectionFailure, TakesTheCauseOfAStalledTunnelFromTheLastDisconnect)
{
    struct DisconnectCase {
        const char* what;
        Error disconnect;
        bool hysteria;
        Cause expected;
    };
    // This domain has no cause of its own among the disconnects, so it serves both as a wrapper
    // around the tunnel's error and as a case for the fallback.
    const Error posix = error(u"NSPOSIXErrorDomain", 5);
    // The tunnel's own error is recognised at the top or one level down, no deeper. With code 12
    // around posix around the tunnel's 1002, the outer code decides and gives
    // extensionUnavailable; a deeper search would give serverUnreachable. Causes found this way
    // ignore the transport: 1002 on Hysteria is still serverUnreachable. Codes without a cause of
    // their own, such as 9, fall back to the stalled tunnel's usual answer, udpBlocked on Hysteria
    // and serverUnreachable otherwise.
    const DisconnectCase cases[] = {
        {"own 1001", error(errorDomain::tunnel, 1001), false, Cause::noServerConfig},
        {"own 1010", error(errorDomain::tunnel, 1010), false, Cause::noServerConfig},
        {"own 1011", error(errorDomain::tunnel, 1011), false, Cause::noServerConfig},
        {"own 2011", error(errorDomain::tunnel, 2011), false, Cause::noServerConfig},
        {"own 1002", error(errorDomain::tunnel, 1002), true, Cause::serverUnreachable},
        {"own, another code", error(errorDomain::tunnel, 1500), false, Cause::tunnelStartFailed},
        {"own, wrapped one level", wrapping(posix, error(errorDomain::tunnel, 1002)), true, Cause::serverUnreachable},
        {"own, wrapped two levels: the outer domain decides",
            wrapping(error(errorDomain::vpnConnection, 12), wrapping(posix, error(errorDomain::tunnel, 1002))), false,
            Cause::extensionUnavailable},
        {"no network available", error(errorDomain::vpnConnection, 2), false, Cause::noInternet},
        {"network changed", error(errorDomain::vpnConnection, 3), false, Cause::noInternet},
        {"configuration failed", error(errorDomain::vpnConnection, 4), false, Cause::vpnConfigurationFailed},
        {"configuration not found", error(errorDomain::vpnConnection, 13), false, Cause::vpnConfigurationFailed},
        {"resolution failed", error(errorDomain::vpnConnection, 5), true, Cause::serverUnreachable},
        {"server dead", error(errorDomain::vpnConnection, 7), false, Cause::serverUnreachable},
        {"negotiation failed", error(errorDomain::vpnConnection, 15), true, Cause::serverUnreachable},
        {"server disconnected", error(errorDomain::vpnConnection, 16), false, Cause::serverUnreachable},
        {"plug-in failed", error(errorDomain::vpnConnection, 12), false, Cause::extensionUnavailable},
        {"plug-in disabled", error(errorDomain::vpnConnection, 14), false, Cause::extensionUnavailable},
        {"a certificate failure falls back", error(errorDomain::vpnConnection, 9), true, Cause::udpBlocked},
        {"authentication falls back", error(errorDomain::vpnConnection, 8), false, Cause::serverUnreachable},
        {"an unlisted code falls back", error(errorDomain::vpnConnection, 17), false, Cause::serverUnreachable},
        {"another domain falls back", posix, false, Cause::serverUnreachable},
    };
    for (const auto& [what, disconnect, hysteria, expected] : cases)
        EXPECT_EQ(classifyConnectionFailure(tunnelDown(), afterDisconnect(disconnect, hysteria)), expected) << what;
    // Only a stalled tunnel consults the disconnect; other failures keep their own cause.
    EXPECT_EQ(classifyConnectionFailure(
                  error(errorDomain::vpnManager, -1), afterDisconnect(error(errorDomain::tunnel, 1002))),
        Cause::noServerConfig);
}

TEST(ConnectionFailure, TellsAHysteriaTransportInAnyLetterCase)
{
    // Only letter case is forgiven: "hysteria2" and a leading space do not match, and an absent
    // transport is not Hysteria. The first pair spells out the optional so that the whole list
    // gets a type that can also hold the absent one.
    for (const auto& [transport, expected] : {std::pair {std::optional(u"hysteria"_s), true}, {u"HYSTERIA"_s, true},
             {u"hysteria2"_s, false}, {u" hysteria"_s, false}, {u"grpc"_s, false}, {std::optional<QString>(), false}})
        EXPECT_EQ(isHysteriaTransport(transport), expected) << transport.value_or(u"(none)"_s).toStdString();
}

TEST(ConnectionFailure, CauseTextsMatchExactlyAndNameATranslatedMessage)
{
    EXPECT_EQ(fromRawValue<Cause>(u"udpBlocked"), Cause::udpBlocked);
    for (const auto text : {u"UdpBlocked", u"udpBlocked ", u""})
        EXPECT_EQ(fromRawValue<Cause>(text), std::nullopt);
    // The second argument is what an unmatched text gives in place of nullopt.
    EXPECT_EQ(fromRawValue<Cause>(u"noInternet!", Cause::unknown), Cause::unknown);
    EXPECT_EQ(fromRawValue<ConfigRefreshFailure>(u"accountBlocked"), ConfigRefreshFailure::accountBlocked);
    EXPECT_EQ(fromRawValue<ConfigRefreshFailure>(u"AccountBlocked"), std::nullopt);
    // The key ends in the cause's raw text, so renaming a cause also changes the key under which
    // its message is looked up.
    EXPECT_EQ(displayKey(Cause::noServerConfig), u"connection.fail.noServerConfig"_s);

    // A text equal to its key means that the translation is missing. Going through allCases makes
    // a newly added cause fail here until both languages have a message for it.
    for (Language language : {Language::english, Language::russian}) {
        Localization texts(language);
        for (Cause cause : allCases<Cause>())
            EXPECT_NE(localized(displayKey(cause)), displayKey(cause)) << displayKey(cause).toStdString();
    }
}

TEST(ConnectionFailure, WritesDomainAndCodeForTheLog)
{
    // The domain and the code are joined by a space, and a negative code keeps its sign. The
    // description is left out, as the next case shows with one that must not appear.
    EXPECT_EQ(errorDomainCodeText(tunnelDown()), u"VPNManager -3"_s);
    EXPECT_EQ(errorDomainCodeText(error(errorDomain::vpn, 3, u"ignored"_s)), u"NEVPNErrorDomain 3"_s);
}
