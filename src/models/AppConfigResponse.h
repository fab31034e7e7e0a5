// The remote application configuration: two feature switches and the hosts of the cellular restriction probe.
// Read strictly; a probe without both hosts fails the whole reply.
#pragma once

#include "base/Json.h"

#include <QString>

#include <optional>

namespace tavik {

struct AppConfigResponse {
    struct Features {
        std::optional<bool> appleExternalPurchaseLinksEnabled;
        std::optional<bool> supportChatEnabled;

        static constexpr auto fields = std::tuple {
            json::field("appleExternalPurchaseLinksEnabled", &Features::appleExternalPurchaseLinksEnabled),
            json::field("supportChatEnabled", &Features::supportChatEnabled),
        };
    };

    // The probe reaches both hosts at once and compares: mobile networks are expected to let the whitelisted one
    // through, and the neutral one has no such standing.
    struct Probe {
        QString whitelistedHost;
        QString neutralHost;

        static constexpr auto fields = std::tuple {
            json::field("whitelistedHost", &Probe::whitelistedHost),
            json::field("neutralHost", &Probe::neutralHost),
        };
    };

    bool success = false;
    std::optional<Features> features;
    std::optional<Probe> probe;

    // A switch is on only when the reply succeeded and its feature flag is present and true.
    bool externalPurchaseLinksEnabled() const
    {
        return success && features && features->appleExternalPurchaseLinksEnabled.value_or(false);
    }
    bool supportChatEnabled() const { return success && features && features->supportChatEnabled.value_or(false); }

    static constexpr auto fields = std::tuple {
        json::field("success", &AppConfigResponse::success),
        json::field("features", &AppConfigResponse::features),
        json::field("probe", &AppConfigResponse::probe),
    };
};

} // namespace tavik
