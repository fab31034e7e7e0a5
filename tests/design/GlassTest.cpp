/*
 * Checks the values that glassLook derives from a style, an appearance and a flag for reduced
 * transparency. The flag makes the base the opaque fill colour and leaves the tint as given;
 * without it both are translucent. The scheme sets the strength of the rim and shadow. Equality of
 * styles is checked apart from the looks.
 */
#include "design/Glass.h"

#include <gtest/gtest.h>

namespace tavik::design {
namespace {

using Variant = GlassStyle::Variant;

TEST(Glass, WithReducedTransparencyTheBaseAndTintAreOpaque)
{
    const GlassLook look = glassLook({Variant::regular, QColor(Qt::red), true}, {Scheme::light, false}, true);
    EXPECT_EQ(look.base, color(ColorToken::fill, {Scheme::light, false}));
    EXPECT_EQ(look.tint, QColor(Qt::red));
    EXPECT_DOUBLE_EQ(look.rimWidth, 0.75);
    EXPECT_NEAR(look.shadow.alphaF(), 0.12, 0.005);
}

TEST(Glass, OtherwiseTheBaseIsTranslucentClearerForTheClearVariantAndTheTintSoftened)
{
    const Appearance dark {Scheme::dark, false};
    const GlassLook regular = glassLook({Variant::regular, QColor(Qt::red), false}, dark, false);
    const GlassLook clear = glassLook({Variant::clear, {}, false}, dark, false);
    EXPECT_LT(regular.base.alphaF(), 1);
    EXPECT_LT(clear.base.alphaF(), regular.base.alphaF());
    EXPECT_NEAR(regular.tint.alphaF(), 0.82, 0.005);
    // A style without a tint must give an invalid colour, which can be told from a black or
    // transparent one.
    EXPECT_FALSE(clear.tint.isValid());
}

TEST(Glass, TheRimAndShadowFollowTheScheme)
{
    const GlassLook dark = glassLook({}, {Scheme::dark, false}, false);
    const GlassLook light = glassLook({}, {Scheme::light, false}, false);
    EXPECT_NEAR(dark.rimTop.alphaF(), 0.22, 0.005);
    EXPECT_NEAR(dark.rimBottom.alphaF(), 0.04, 0.005);
    EXPECT_NEAR(light.rimTop.alphaF(), 0.70, 0.005);
    EXPECT_NEAR(light.rimBottom.alphaF(), 0.20, 0.005);
    EXPECT_NEAR(dark.shadow.alphaF(), 0.45, 0.005);
    EXPECT_NEAR(light.shadow.alphaF(), 0.12, 0.005);
    for (const GlassLook& look : {dark, light}) {
        // rgb() leaves out the alpha, so black is compared apart from the strength checked above.
        EXPECT_EQ(look.shadow.rgb(), QColor(Qt::black).rgb());
        EXPECT_DOUBLE_EQ(look.shadowRadius, 16);
        EXPECT_DOUBLE_EQ(look.shadowOffsetY, 6);
    }
}

TEST(Glass, StylesDifferingOnlyInInteractionAreDifferent)
{
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_NE((GlassStyle {Variant::regular, {}, true}), (GlassStyle {Variant::regular, {}, false}));
    EXPECT_EQ((GlassStyle {Variant::clear, {}, false}), (GlassStyle {Variant::clear, {}, false}));
}

} // namespace
} // namespace tavik::design
