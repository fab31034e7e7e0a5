// The countries whose traffic the user may send around the tunnel. The two-letter code is what is stored and
// handed on; the picker shows the regions in this order, each named by regionNameKey.
#pragma once

#include "base/Enumeration.h"

#include <QString>

#include <optional>

namespace tavik {

enum class DirectRoutingRegion {
    russia,
    kazakhstan,
    belarus,
    uzbekistan,
    georgia,
    azerbaijan,
    armenia,
    kyrgyzstan,
    moldova,
    romania,
};

template <> struct EnumerationCases<DirectRoutingRegion> {
    static constexpr std::array cases {
        std::pair {DirectRoutingRegion::russia, std::string_view("RU")},
        std::pair {DirectRoutingRegion::kazakhstan, std::string_view("KZ")},
        std::pair {DirectRoutingRegion::belarus, std::string_view("BY")},
        std::pair {DirectRoutingRegion::uzbekistan, std::string_view("UZ")},
        std::pair {DirectRoutingRegion::georgia, std::string_view("GE")},
        std::pair {DirectRoutingRegion::azerbaijan, std::string_view("AZ")},
        std::pair {DirectRoutingRegion::armenia, std::string_view("AM")},
        std::pair {DirectRoutingRegion::kyrgyzstan, std::string_view("KG")},
        std::pair {DirectRoutingRegion::moldova, std::string_view("MD")},
        std::pair {DirectRoutingRegion::romania, std::string_view("RO")},
    };
};

// A code as a user or a store may give it: white space around it and lower case are forgiven.
std::optional<DirectRoutingRegion> directRoutingRegion(const std::optional<QString>& countryCode);

// "routing.country." and the code in lower case.
QString regionNameKey(DirectRoutingRegion region);

} // namespace tavik
