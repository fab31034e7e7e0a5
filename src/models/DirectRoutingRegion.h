// The ten countries whose sites the user may reach around the tunnel. The raw value is the country code that is
// stored and handed to the tunnel service; the cases are in the order the picker lists them.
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
    romania
};

template <> struct EnumerationCases<DirectRoutingRegion> {
    using R = DirectRoutingRegion;
    static constexpr std::array<std::pair<R, std::string_view>, 10> cases {{
        {R::russia, "RU"},
        {R::kazakhstan, "KZ"},
        {R::belarus, "BY"},
        {R::uzbekistan, "UZ"},
        {R::georgia, "GE"},
        {R::azerbaijan, "AZ"},
        {R::armenia, "AM"},
        {R::kyrgyzstan, "KG"},
        {R::moldova, "MD"},
        {R::romania, "RO"},
    }};
};

// The region of a country code as people and older builds write it: blanks and line breaks around it and letter
// case do not matter. No region for an absent or empty code, or one that names none of the ten.
std::optional<DirectRoutingRegion> directRoutingRegion(const std::optional<QString>& countryCode);

// "routing.country." and the raw code: the region's name in the picker.
QString displayKey(DirectRoutingRegion region);

} // namespace tavik
