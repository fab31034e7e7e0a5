/*
 * Colours are resolved in two lookups. A use and a tone pick a token and a strength from the tone
 * table; the token picks a palette entry, and the appearance picks one of that entry's values.
 * Both tables are indexed by the numeric values of the enumerators, so a token, tone or use that
 * is added or moved in the header needs its row or column changed here in step. The contrast
 * functions stand apart from the tables and work on finished colours.
 */
#include "design/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tavik::design {

namespace {

constexpr ColorValue opaque(quint32 rgb)
{
    return {rgb, 1};
}

constexpr ColorValue at(quint32 rgb, double alpha)
{
    return {rgb, alpha};
}

// An entry without a stronger value falls back to the plain value of the same scheme, as
// AdaptiveColor::resolved does it.
constexpr std::nullopt_t none = std::nullopt;

// In the order of ColorToken: light, light with increased contrast, dark, dark with increased contrast.
const std::array<AdaptiveColor, 14> palette {{
    {opaque(0xF4F4F6), none, opaque(0x050507), none},
    {opaque(0xFFFFFF), opaque(0xFFFFFF), opaque(0x111114), opaque(0x1C1C20)},
    {opaque(0xEDEDF0), opaque(0xE2E2E6), opaque(0x1A1A1F), opaque(0x26262C)},
    {opaque(0xE9E9EE), opaque(0xDCDCE2), opaque(0x0C0C0F), opaque(0x000000)},
    {at(0x000000, 0.08), at(0x000000, 0.28), at(0xFFFFFF, 0.09), at(0xFFFFFF, 0.32)},
    {opaque(0x0B0B0E), none, opaque(0xF5F5F7), none},
    {at(0x0B0B0E, 0.62), at(0x0B0B0E, 0.80), at(0xF5F5F7, 0.64), at(0xF5F5F7, 0.84)},
    {at(0x0B0B0E, 0.38), at(0x0B0B0E, 0.60), at(0xF5F5F7, 0.40), at(0xF5F5F7, 0.62)},
    {at(0x0B0B0E, 0.40), at(0x0B0B0E, 0.62), at(0xF5F5F7, 0.42), at(0xF5F5F7, 0.66)},
    {opaque(0x16161A), none, opaque(0xF2F2F5), none},
    {opaque(0xFFFFFF), none, opaque(0x0B0B0E), none},
    {opaque(0x1F9E45), opaque(0x157A33), opaque(0x30D158), opaque(0x5EE07F)},
    {opaque(0xC77700), opaque(0x9A5B00), opaque(0xFFB340), opaque(0xFFC766)},
    {opaque(0xD70015), opaque(0xAD0011), opaque(0xFF453A), opaque(0xFF6961)},
}};

// A token at a strength: what one cell of the tone table paints with.
struct Paint {
    ColorToken token;
    double opacity = 1;
};

// Rows in the order of ToneUse, columns in the order of Tone.
using T = ColorToken;
// A cell that gives no strength takes Paint's default of 1. For example, a pending pill background
// is row 5, column 3: the pending token at 0.14.
const std::array<std::array<Paint, 5>, 7> toneTable {{
    {{{T::textPrimary}, {T::onAccent}, {T::positive}, {T::pending}, {T::critical}}},
    {{{T::fill}, {T::accent}, {T::positive, 0.16}, {T::pending, 0.16}, {T::critical, 0.16}}},
    {{{T::textSecondary}, {T::onAccent}, {T::positive}, {T::pending}, {T::critical}}},
    {{{T::fill}, {T::accent}, {T::positive, 0.16}, {T::pending, 0.16}, {T::critical, 0.16}}},
    {{{T::textSecondary}, {T::accent}, {T::positive}, {T::pending}, {T::critical}}},
    {{{T::fill}, {T::accent, 0.14}, {T::positive, 0.14}, {T::pending, 0.14}, {T::critical, 0.14}}},
    {{{T::textPrimary}, {T::accent}, {T::positive}, {T::pending}, {T::critical}}},
}};

} // namespace

QColor ColorValue::toColor() const
{
    // fromRgb ignores the alpha bits and gives an opaque colour, so the alpha has to be set after
    // it.
    QColor result = QColor::fromRgb(rgb);
    result.setAlphaF(float(alpha));
    return result;
}

QColor AdaptiveColor::resolved(Appearance appearance) const
{
    const bool dark = appearance.scheme == Scheme::dark;
    const ColorValue& plain = dark ? this->dark : light;
    const std::optional<ColorValue>& stronger = dark ? darkHighContrast : lightHighContrast;
    // The stronger value needs both the setting and an entry that has one: textPrimary in dark
    // stays 0xF5F5F7 with increased contrast, while fill goes from 0x1A1A1F to 0x26262C.
    return (appearance.highContrast && stronger ? *stronger : plain).toColor();
}

const AdaptiveColor& adaptiveColor(ColorToken token)
{
    // at() throws for a value outside the table instead of reading past it. The table lives as
    // long as the program, so the returned reference stays valid.
    return palette.at(std::size_t(token));
}

QColor color(ColorToken token, Appearance appearance)
{
    return adaptiveColor(token).resolved(appearance);
}

QColor atOpacity(QColor color, double opacity)
{
    // Multiplying keeps a token's own translucency: the light hairline at 0.08, taken at 0.5, ends
    // at 0.04.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QList<QColor> premiumGradient(Scheme scheme)
{
    if (scheme == Scheme::dark)
        return {
            QColor::fromRgb(0xFFFFFF), QColor::fromRgb(0xC9CBD1), QColor::fromRgb(0x8E9099), QColor::fromRgb(0xE6E7EB)};
    return {QColor::fromRgb(0x2A2B30), QColor::fromRgb(0x5C5F68), QColor::fromRgb(0x1E1F23), QColor::fromRgb(0x4A4C54)};
}

QColor controlOff(Appearance appearance)
{
    // textPrimary is opaque and has no stronger value in either scheme, so the result has alpha
    // 0.5 and does not change with increased contrast.
    return atOpacity(color(ColorToken::textPrimary, appearance), 0.5);
}

namespace {

double luminance(QColor colour)
{
    // The weights hold for linear light, so each sRGB channel is decoded first. They add up to 1,
    // which puts black at 0 and white at 1. Alpha plays no part, so a translucent colour must go
    // through laidOver before it comes here.
    const auto channel
        = [](double value) { return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

QColor laidOver(QColor upper, QColor lower)
{
    // The lower colour counts as opaque whatever its alpha, and so does the result. Black at 0.5
    // over white gives 0.5 in each channel.
    const double alpha = upper.alphaF();
    return QColor::fromRgbF(float(upper.redF() * alpha + lower.redF() * (1 - alpha)),
        float(upper.greenF() * alpha + lower.greenF() * (1 - alpha)),
        float(upper.blueF() * alpha + lower.blueF() * (1 - alpha)));
}

} // namespace

double contrastRatio(QColor upper, QColor lower)
{
    const double top = luminance(laidOver(upper, lower));
    const double bottom = luminance(lower);
    // Taking the larger over the smaller gives the same formula for light on dark and dark on
    // light. The result runs from 1 for equal luminance to 1.05 / 0.05 = 21 for black and white,
    // and the added 0.05 keeps the divisor above zero.
    return (std::max(top, bottom) + 0.05) / (std::min(top, bottom) + 0.05);
}

QColor toneColor(Tone tone, ToneUse use, Appearance appearance)
{
    const Paint paint = toneTable.at(std::size_t(use)).at(std::size_t(tone));
    return atOpacity(color(paint.token, appearance), paint.opacity);
}

} // namespace tavik::design
