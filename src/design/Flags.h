// The flag of a country, or the symbol tile of an automatic server entry. Flags are pictures in the resources, one
// per lower-case two-letter code, rendered at build time; a code without one gets the neutral flag.
#pragma once

#include <QString>

#include <optional>

namespace tavik::design {

// The resource of a country code's flag, in any letter case; the neutral flag for any other text.
QString flagResource(const QString& countryCode);
inline const QString neutralFlagResource = QStringLiteral(":/design/flags/neutral.png");

// The server a flag stands for, as far as the choice needs it.
struct FlagServer {
    QString id;
    QString countryCode;
};

struct FlagChoice {
    enum class Kind { flag, symbol };
    Kind kind = Kind::flag;
    // The code whose flag is shown, lower-cased; empty for a symbol.
    QString countryCode;
    // The symbol name of a tile; empty for a flag.
    QString symbol;

    bool operator==(const FlagChoice&) const = default;
};

// The two automatic entries show their symbols whatever code is given; otherwise the given code, else the server's,
// else "us" when there is no server at all.
FlagChoice chooseFlag(const std::optional<FlagServer>& server, const std::optional<QString>& countryCode);

} // namespace tavik::design
