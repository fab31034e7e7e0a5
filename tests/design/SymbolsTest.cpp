/*
 * Checks symbols from name to pixels: names map to SVG files, addresses carry the name with its
 * colours, and the provider parses such an address and paints the shape. The query appears in
 * three forms: a single colour, a colour with a radial light, or a list of gradient stops. The
 * address tests and the provider tests use the same format, so the two sides must change together.
 */
#include "design/Symbols.h"

#include "design/DesignImages.h"

#include <QFile>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace tavik::design {
namespace {

using namespace Qt::StringLiterals;

TEST(Symbols, EveryNameAndPictureDrawsFromAnInstalledFile)
{
    const QStringList names = symbolNames() + artworkNames();
    EXPECT_GT(names.size(), 50);
    for (const QString& name : names) {
        const std::optional<QString> file = symbolFile(name);
        ASSERT_TRUE(file) << name.toStdString();
        EXPECT_TRUE(QFile::exists(*file)) << name.toStdString() << " " << file->toStdString();
        EXPECT_TRUE(QSvgRenderer(*file).isValid()) << name.toStdString();
    }
}

TEST(Symbols, NamesThatTheComponentsUseAreInTheTable)
{
    for (const QString& name : {u"chevron.right"_s, u"eye"_s, u"eye.slash"_s, u"bolt.fill"_s,
             u"antenna.radiowaves.left.and.right"_s, u"person.crop.circle"_s, u"message"_s, u"TavikRabbitSymbolOn"_s})
        EXPECT_TRUE(symbolFile(name)) << name.toStdString();
    EXPECT_FALSE(symbolFile(u"chevron.sideways"_s));
    EXPECT_FALSE(symbolFile(u""_s));
}

TEST(Symbols, TheProviderPaintsTheShapeInTheAskedColourOnClear)
{
    SymbolImageProvider provider;
    QSize size;
    const QImage image = provider.requestImage(u"lock.fill?color=ff1f9e45"_s, &size, QSize(48, 48));
    EXPECT_EQ(size, QSize(48, 48));
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255) {
                ++opaque;
                // Edge pixels are skipped since partial alpha can shift their colour by rounding.
                EXPECT_EQ(pixel.rgb(), QColor(0x1F9E45).rgb());
            }
        }
    EXPECT_GT(opaque, 200);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST(Symbols, ALitPictureIsBrightAtItsCoreAndDeepAtItsEdge)
{
    // The light is given in fractions of the size, so its centre falls at (110, 120) and its
    // radius is 86 pixels.
    const QImage image = paintedSymbol(*symbolFile(u"TavikRabbitOn"_s), QSize(200, 200), QColor(0x0B8A5E),
        RadialLight {QColor(0xE6FFF4), QPointF(0.55, 0.6), 0.43});
    const QColor core = image.pixelColor(110, 120);
    ASSERT_EQ(core.alpha(), 255);
    int deepest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() == 255)
                deepest = std::min(deepest, image.pixelColor(x, y).lightness());
    EXPECT_GT(core.lightness(), 200);
    // The edge colour has a lightness of about 74, so some opaque pixel must be no more than 8
    // above it.
    EXPECT_LE(deepest, QColor(0x0B8A5E).lightness() + 8);
}

TEST(Symbols, TheAddressCarriesTheColourAndTheLight)
{
    // A QColor made from a plain RGB number is opaque, which gives the leading ff of the alpha.
    EXPECT_EQ(symbolUrl(u"eye"_s, QColor(0x0B0B0E)), u"image://tavik-symbol/eye?color=ff0b0b0e"_s);
    const QString lit
        = symbolUrl(u"TavikRabbitOn"_s, QColor(0x1FCB8C), RadialLight {QColor(0xE6FFF4), {0.5, 0.6}, 0.4});
    EXPECT_EQ(lit, u"image://tavik-symbol/TavikRabbitOn?color=ff1fcb8c&core=ffe6fff4&cx=0.5&cy=0.6&r=0.4"_s);
}

TEST(Symbols, AGradientAddressPaintsTheSymbolFromItsTopLeadingCornerToItsBottomTrailingOne)
{
    EXPECT_EQ(gradientSymbolUrl(u"star.fill"_s, {QColor(Qt::red), QColor(Qt::blue)}),
        u"image://tavik-symbol/star.fill?stops=ffff0000,ff0000ff"_s);
    SymbolImageProvider provider;
    QSize size;
    const QImage image = provider.requestImage(u"star.fill?stops=ffff0000,ff0000ff"_s, &size, QSize(64, 64));
    // The opaque pixels nearest the two corners: red at the top-leading one, blue at the bottom-trailing one.
    QColor first;
    QColor last;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 255)
                continue;
            // Rows are scanned from the top, so the first opaque pixel is kept once and the last
            // is overwritten until the end.
            if (!first.isValid())
                first = pixel;
            last = pixel;
        }
    }
    ASSERT_TRUE(first.isValid());
    // The star's points stop short of the corners, so their colours are mixed and only the
    // stronger part is tested.
    EXPECT_GT(first.red(), 2 * first.blue());
    EXPECT_GT(last.blue(), 2 * last.red());
}

TEST(Symbols, AnUnknownNameDrawsNothingAndSaysSo)
{
    SymbolImageProvider provider;
    QSize size;
    const QImage image = provider.requestImage(u"no.such.symbol?color=ff000000"_s, &size, QSize(16, 16));
    // The asked size is kept, so an unknown name gives a clear picture rather than a null one.
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(image.pixelColor(8, 8).alpha(), 0);
}

} // namespace
} // namespace tavik::design
