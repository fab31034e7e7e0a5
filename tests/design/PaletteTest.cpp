#include "design/Palette.h"

#include <gtest/gtest.h>

namespace tavik::design {
namespace {

constexpr Appearance light {Scheme::light, false};
constexpr Appearance lightContrast {Scheme::light, true};
constexpr Appearance dark {Scheme::dark, false};
constexpr Appearance darkContrast {Scheme::dark, true};

QColor rgba(quint32 rgb, double alpha = 1)
{
    return ColorValue {rgb, alpha}.toColor();
}

struct Case {
    ColorToken token;
    Appearance appearance;
    QColor expected;
};

TEST(Palette, ResolvesEachTokenForSchemeAndContrast)
{
    const Case cases[] {
        {ColorToken::background, light, rgba(0xF4F4F6)},
        {ColorToken::background, Appearance {}, rgba(0xF4F4F6)},
        // Tokens without a stronger value keep their plain one under increased contrast.
        {ColorToken::background, darkContrast, rgba(0x050507)},
        {ColorToken::textPrimary, darkContrast, rgba(0xF5F5F7)},
        {ColorToken::accent, darkContrast, rgba(0xF2F2F5)},
        {ColorToken::onAccent, darkContrast, rgba(0x0B0B0E)},
        {ColorToken::accent, lightContrast, rgba(0x16161A)},
        {ColorToken::surface, dark, rgba(0x111114)},
        {ColorToken::surface, darkContrast, rgba(0x1C1C20)},
        {ColorToken::surface, lightContrast, rgba(0xFFFFFF)},
        {ColorToken::critical, darkContrast, rgba(0xFF6961)},
        {ColorToken::critical, light, rgba(0xD70015)},
        {ColorToken::fieldBackground, lightContrast, rgba(0xDCDCE2)},
        {ColorToken::fieldBackground, darkContrast, rgba(0x000000)},
        {ColorToken::hairline, light, rgba(0x000000, 0.08)},
        {ColorToken::hairline, darkContrast, rgba(0xFFFFFF, 0.32)},
        {ColorToken::textSecondary, lightContrast, rgba(0x0B0B0E, 0.80)},
        {ColorToken::textMuted, dark, rgba(0xF5F5F7, 0.42)},
        {ColorToken::pending, darkContrast, rgba(0xFFC766)},
        {ColorToken::positive, lightContrast, rgba(0x157A33)},
    };
    for (const auto& [token, appearance, expected] : cases)
        EXPECT_EQ(color(token, appearance), expected)
            << int(token) << (appearance.scheme == Scheme::dark ? " dark" : " light")
            << (appearance.highContrast ? " high contrast" : "");
}

struct ToneCase {
    Tone tone;
    ToneUse use;
    Appearance appearance;
    QColor expected;
};

TEST(Palette, ColoursEachToneByWhereItIsUsed)
{
    const ToneCase cases[] {
        // A tint multiplies the alpha of the token as the appearance resolves it.
        {Tone::positive, ToneUse::tileBackground, darkContrast, rgba(0x5EE07F, 0.16)},
        {Tone::critical, ToneUse::badgeBackground, light, rgba(0xD70015, 0.16)},
        {Tone::pending, ToneUse::pillBackground, dark, rgba(0xFFB340, 0.14)},
        // The accent is solid with on-accent content on tiles and badges, faint under accent content on pills.
        {Tone::accent, ToneUse::tileBackground, light, rgba(0x16161A)},
        {Tone::accent, ToneUse::tileSymbol, light, rgba(0xFFFFFF)},
        {Tone::accent, ToneUse::badgeContent, dark, rgba(0x0B0B0E)},
        {Tone::accent, ToneUse::pillContent, dark, rgba(0xF2F2F5)},
        {Tone::accent, ToneUse::pillBackground, dark, rgba(0xF2F2F5, 0.14)},
        {Tone::accent, ToneUse::secondaryLabel, light, rgba(0x16161A)},
        // Neutral sits on the fill, with primary symbols on tiles and secondary text on badges and pills.
        {Tone::neutral, ToneUse::tileBackground, darkContrast, rgba(0x26262C)},
        {Tone::neutral, ToneUse::tileSymbol, light, rgba(0x0B0B0E)},
        {Tone::neutral, ToneUse::badgeContent, light, rgba(0x0B0B0E, 0.62)},
        {Tone::neutral, ToneUse::pillBackground, light, rgba(0xEDEDF0)},
        {Tone::neutral, ToneUse::secondaryLabel, dark, rgba(0xF5F5F7)},
        {Tone::critical, ToneUse::secondaryLabel, dark, rgba(0xFF453A)},
    };
    for (const auto& [tone, use, appearance, expected] : cases) {
        const QColor actual = toneColor(tone, use, appearance);
        EXPECT_EQ(actual.rgb(), expected.rgb()) << rawValue(tone).toStdString() << ' ' << rawValue(use).toStdString();
        EXPECT_NEAR(actual.alphaF(), expected.alphaF(), 0.005)
            << rawValue(tone).toStdString() << ' ' << rawValue(use).toStdString();
    }
}

TEST(Palette, PaintsPremiumInSilverOnDarkAndGraphiteOnLight)
{
    EXPECT_EQ(premiumGradient(Scheme::dark).first(), rgba(0xFFFFFF));
    EXPECT_EQ(premiumGradient(Scheme::dark).last(), rgba(0xE6E7EB));
    EXPECT_EQ(premiumGradient(Scheme::light).first(), rgba(0x2A2B30));
    EXPECT_EQ(premiumGradient(Scheme::light).size(), 4);
}

// An enabled control must not read as disabled: a switch that is off, and the quiet text actions (the secondary
// colour), stand out 3 : 1 from every card and page they sit on, in each scheme and contrast.
TEST(Palette, EnabledQuietControlsStandOutFromWhatTheySitOn)
{
    for (const Appearance appearance : {light, lightContrast, dark, darkContrast}) {
        for (const ColorToken under : {ColorToken::surface, ColorToken::background}) {
            const QColor below = color(under, appearance);
            EXPECT_GE(contrastRatio(controlOff(appearance), below), 3.0)
                << "switch off on " << int(under) << (appearance.scheme == Scheme::dark ? " dark" : " light");
            EXPECT_GE(contrastRatio(color(ColorToken::textSecondary, appearance), below), 3.0)
                << "quiet action on " << int(under) << (appearance.scheme == Scheme::dark ? " dark" : " light");
        }
    }
    // The fill that the switch's track had when off is the contrast this rules out.
    EXPECT_LT(contrastRatio(color(ColorToken::fill, light), color(ColorToken::surface, light)), 1.5);
    EXPECT_NEAR(contrastRatio(QColor(Qt::black), QColor(Qt::white)), 21.0, 0.01);
}

} // namespace
} // namespace tavik::design
