// Every colour of the interface. Each token has a light and a dark value and, where the increased-contrast setting
// changes it, a stronger value of each; the five tones say which token and strength each kind of element takes.
#pragma once

#include "base/Enumeration.h"

#include <QColor>
#include <QList>

#include <optional>

namespace tavik::design {

enum class Scheme { light, dark };

// What a colour is resolved against.
struct Appearance {
    Scheme scheme = Scheme::light;
    bool highContrast = false;
};

// A 24-bit sRGB value with its own alpha.
struct ColorValue {
    quint32 rgb = 0;
    double alpha = 1;

    QColor toColor() const;
};

struct AdaptiveColor {
    ColorValue light;
    std::optional<ColorValue> lightHighContrast;
    ColorValue dark;
    std::optional<ColorValue> darkHighContrast;

    // The value of the appearance's scheme; its increased-contrast value when asked for and present.
    QColor resolved(Appearance appearance) const;
};

enum class ColorToken {
    background,
    surface,
    fill,
    fieldBackground,
    hairline,
    textPrimary,
    textSecondary,
    textTertiary,
    textMuted,
    accent,
    onAccent,
    positive,
    pending,
    critical,
};

const AdaptiveColor& adaptiveColor(ColorToken token);
QColor color(ColorToken token, Appearance appearance);
// The colour with its alpha multiplied, so that a tint follows the appearance of its token.
QColor atOpacity(QColor color, double opacity);

// The foreground of a premium badge: silver on dark, graphite on light; four stops from the top-leading corner to
// the bottom-trailing one.
QList<QColor> premiumGradient(Scheme scheme);

// What an enabled control that is off or quiet is drawn with, so that it stands out 3 : 1 from the card or page
// under it and never reads as disabled: the track of a switch that is off.
QColor controlOff(Appearance appearance);
// The contrast ratio of two colours, the upper one laid over the lower one where it is translucent.
double contrastRatio(QColor upper, QColor lower);

enum class Tone { neutral, accent, positive, pending, critical };

// The places a tone colours.
enum class ToneUse {
    tileSymbol,
    tileBackground,
    badgeContent,
    badgeBackground,
    pillContent,
    pillBackground,
    secondaryLabel,
};

QColor toneColor(Tone tone, ToneUse use, Appearance appearance);

} // namespace tavik::design

namespace tavik {

template <> struct EnumerationCases<design::Tone> {
    static constexpr std::array cases {
        std::pair {design::Tone::neutral, std::string_view("neutral")},
        std::pair {design::Tone::accent, std::string_view("accent")},
        std::pair {design::Tone::positive, std::string_view("positive")},
        std::pair {design::Tone::pending, std::string_view("pending")},
        std::pair {design::Tone::critical, std::string_view("critical")},
    };
};

template <> struct EnumerationCases<design::ToneUse> {
    static constexpr std::array cases {
        std::pair {design::ToneUse::tileSymbol, std::string_view("tileSymbol")},
        std::pair {design::ToneUse::tileBackground, std::string_view("tileBackground")},
        std::pair {design::ToneUse::badgeContent, std::string_view("badgeContent")},
        std::pair {design::ToneUse::badgeBackground, std::string_view("badgeBackground")},
        std::pair {design::ToneUse::pillContent, std::string_view("pillContent")},
        std::pair {design::ToneUse::pillBackground, std::string_view("pillBackground")},
        std::pair {design::ToneUse::secondaryLabel, std::string_view("secondaryLabel")},
    };
};

} // namespace tavik
