// The service's replies that carry an account, catalogue or statistics record: a Boolean success and one payload.
// All are read strictly; a payload that fails its own record, or one failing element of a list, fails the reply.
// A success of false reads like true: what it means is the caller's to decide.
#pragma once

#include "base/Json.h"
#include "models/Country.h"
#include "models/Server.h"
#include "models/User.h"
#include "models/UserStats.h"
#include "models/VPNConfig.h"
#include "models/VPNSession.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavik {

// Sign-in and registration. A complete sign-in carries the token; one that needs the address confirmed first says
// so and names the address.
struct AuthResponse {
    bool success = false;
    std::optional<User> user;
    std::optional<QString> token;
    std::optional<bool> needsVerification;
    std::optional<QString> email;
    std::optional<QString> message;

    static constexpr auto fields = std::tuple {
        json::field("success", &AuthResponse::success),
        json::field("user", &AuthResponse::user),
        json::field("token", &AuthResponse::token),
        json::field("needsVerification", &AuthResponse::needsVerification),
        json::field("email", &AuthResponse::email),
        json::field("message", &AuthResponse::message),
    };
};

struct ProfileResponse {
    bool success = false;
    User user;

    static constexpr auto fields = std::tuple {
        json::field("success", &ProfileResponse::success),
        json::field("user", &ProfileResponse::user),
    };
};

struct GenerateKeyResponse {
    bool success = false;
    VPNConfig config;

    static constexpr auto fields = std::tuple {
        json::field("success", &GenerateKeyResponse::success),
        json::field("config", &GenerateKeyResponse::config),
    };
};

struct StatsResponse {
    bool success = false;
    UserStats stats;

    static constexpr auto fields = std::tuple {
        json::field("success", &StatsResponse::success),
        json::field("stats", &StatsResponse::stats),
    };
};

struct ServersResponse {
    bool success = false;
    QList<Server> servers;
    // The service's order for trying the LTE bypass servers, and the mobile carrier it recognised.
    std::optional<QStringList> bypassPlan;
    std::optional<QString> carrier;
    // Servers offered only for a manual choice.
    std::optional<QList<Server>> manualServers;

    static constexpr auto fields = std::tuple {
        json::field("success", &ServersResponse::success),
        json::field("servers", &ServersResponse::servers),
        json::field("bypassPlan", &ServersResponse::bypassPlan),
        json::field("carrier", &ServersResponse::carrier),
        json::field("manualServers", &ServersResponse::manualServers),
    };
};

struct CountriesResponse {
    bool success = false;
    QList<Country> countries;

    static constexpr auto fields = std::tuple {
        json::field("success", &CountriesResponse::success),
        json::field("countries", &CountriesResponse::countries),
    };
};

struct SessionResponse {
    bool success = false;
    VPNSession session;

    static constexpr auto fields = std::tuple {
        json::field("success", &SessionResponse::success),
        json::field("session", &SessionResponse::session),
    };
};

// The account requests that answer with a text; the text is required even when success is true.
struct MessageResponse {
    bool success = false;
    QString message;

    static constexpr auto fields = std::tuple {
        json::field("success", &MessageResponse::success),
        json::field("message", &MessageResponse::message),
    };
};

struct OkResponse {
    bool success = false;

    static constexpr auto fields = std::tuple {
        json::field("success", &OkResponse::success),
    };
};

} // namespace tavik
