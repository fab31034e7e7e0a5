// The painted pictures that stand in for effects the software renderer cannot draw: the rounded picture of flags and
// thumbnails, the lit mascot and the glow of its shape.
#include "design/DesignModule.h"
#include "design/LitSymbol.h"
#include "design/RoundedImage.h"
#include "design/SymbolGlow.h"

#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>
#include <memory>

namespace tavik::design {
namespace {

using namespace Qt::StringLiterals;

// Paints the item straight into an image, without a window or scene graph. The item needs its size
// before the call, and fractions of a pixel in it are dropped.
QImage painted(QQuickPaintedItem& item)
{
    QImage image(int(item.width()), int(item.height()), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before the corners' alpha can be
    // tested.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

TEST(RoundedImage, DrawsAProvidersPictureThroughSmoothRoundedCorners)
{
    QQmlEngine engine;
    // The import and the image address in the component resolve through this engine, so the design
    // is installed before the component is loaded.
    installDesign(engine);
    QQmlComponent component(&engine);
    component.setData("import Tavik.Design\n"
                      "RoundedImage { width: 40; height: 30; radius: 6; source: \"image://tavik-flag/fr\" }",
        QUrl());
    const std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto& item = *qobject_cast<RoundedImage*>(object.get());
    EXPECT_EQ(item.pictureSize(), QSize(120, 90));

    const QImage image = painted(item);
    // Each corner is cut off, the edge of the cut is smooth, the middle is the flag's white and its left its blue.
    for (const QPoint corner : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 29), QPoint(39, 29)})
        EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
    // The centre of pixel (1, 2) lies 5.7 from the centre of the radius-6 arc at (6, 6), so the
    // arc crosses the pixel and covers it only in part.
    const int onTheArc = image.pixelColor(1, 2).alpha();
    EXPECT_GT(onTheArc, 0);
    EXPECT_LT(onTheArc, 255);
    EXPECT_EQ(image.pixelColor(20, 15).alpha(), 255);
    EXPECT_GT(image.pixelColor(20, 15).lightness(), 240);
    EXPECT_GT(image.pixelColor(3, 15).blue(), 2 * image.pixelColor(3, 15).red());
}

TEST(RoundedImage, PlacesThePictureByItsFillModeInsideTheRoundedFrame)
{
    // A wide picture, red on its left half and blue on its right.
    QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    QPainter(&picture).fillRect(100, 0, 100, 100, Qt::blue);
    using Mode = RoundedImage::FillMode;

    // The 200 by 100 picture becomes 100 by 50 and fills rows 25 to 74, so row 10 is in the band.
    const QImage fitted = RoundedImage::rounded(picture, {100, 100}, 12, Mode::PreserveAspectFit);
    EXPECT_EQ(fitted.pixelColor(50, 10).alpha(), 0) << "the band above a fitted picture is empty";
    EXPECT_EQ(fitted.pixelColor(10, 50), QColor(Qt::red));

    // Scaled to fill the height, the picture keeps its size and loses 50 columns at each side. The
    // colours still meet at the middle, so both must show.
    const QImage cropped = RoundedImage::rounded(picture, {100, 100}, 12, Mode::PreserveAspectCrop);
    EXPECT_EQ(cropped.pixelColor(50, 10).alpha(), 255) << "a cropped picture fills its frame";
    EXPECT_EQ(cropped.pixelColor(1, 1).alpha(), 0) << "through the radius-12 corner";
    EXPECT_EQ(cropped.pixelColor(4, 50), QColor(Qt::red));
    EXPECT_EQ(cropped.pixelColor(95, 50), QColor(Qt::blue));

    // The radius of 100 is held to 10, half the height of 20.
    const QImage stretched = RoundedImage::rounded(picture, {40, 20}, 100, Mode::Stretch);
    EXPECT_EQ(stretched.pixelColor(20, 10).alpha(), 255) << "a radius past half the side makes a capsule";
    EXPECT_EQ(stretched.pixelColor(1, 1).alpha(), 0);
}

TEST(RoundedImage, FetchesNothingFromTheNetwork)
{
    for (const char* address : {"https://example.com/a.png", "http://127.0.0.1/a.png", "ftp://host/a.png"})
        EXPECT_TRUE(RoundedImage::load(QUrl(QString::fromLatin1(address)), {}, nullptr).isNull()) << address;
    // A bundled picture loads even with an empty size and a null last argument, so those arguments
    // do not explain the null results above.
    EXPECT_FALSE(RoundedImage::load(QUrl(u"qrc:/design/flags/de.png"_s), {}, nullptr).isNull());
}

TEST(SymbolGlow, IsTheBlurredShapeOfThePictureInItsColourAroundIt)
{
    SymbolGlow glow;
    glow.setName(u"TavikRabbitOn"_s);
    glow.setMargin(16);
    glow.setRadius(8);
    glow.setProperty("color", QColor(Qt::red));
    const QSize size(132, 132);
    // The same margin as the glow's puts the shape in the same place, so the two pictures can be
    // compared pixel by pixel.
    const QImage shape = symbolShape(u"TavikRabbitOn"_s, size, 16);
    const QImage red = glow.picture(size);

    int outside = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb pixel = red.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            ASSERT_EQ(qGreen(pixel), 0) << x << "," << y;
            ASSERT_EQ(qBlue(pixel), 0) << x << "," << y;
            // Only pixels where the shape is fully clear count, so its smooth edge does not pass
            // for glow.
            if (qAlpha(shape.pixel(x, y)) == 0)
                ++outside;
        }
    }
    // The glow reaches past the shape's edge, into the margin, and fades out before the item's corners.
    EXPECT_GT(outside, 500);
    EXPECT_EQ(qAlpha(red.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(red.pixel(131, 131)), 0);

    // A new colour tints the same glow again.
    glow.setProperty("color", QColor(0, 255, 0));
    const QImage green = glow.picture(size);
    for (const QPoint at : {QPoint(66, 66), QPoint(20, 66), QPoint(66, 20)}) {
        EXPECT_EQ(qAlpha(green.pixel(at)), qAlpha(red.pixel(at)));
        EXPECT_EQ(qRed(green.pixel(at)), 0);
    }
}

TEST(LitSymbol, FillsTheShapeFromTheCoreColourAtTheLightToTheColourAtItsRadius)
{
    LitSymbol lit;
    lit.setName(u"TavikRabbitOn"_s);
    lit.setProperty("color", QColor(Qt::blue));
    lit.setProperty("coreColor", QColor(Qt::red));
    // Centre and radius are fractions of the size: at 100 by 100 the light is at (55, 60) and
    // reaches 30 pixels.
    lit.setProperty("lightCenter", QPointF(0.55, 0.6));
    lit.setProperty("lightRadius", 0.3);
    const QSize size(100, 100);
    const QImage picture = lit.picture(size);
    const QImage shape = symbolShape(u"TavikRabbitOn"_s, size);
    ASSERT_EQ(picture.size(), size);
    int opaque = 0;
    int nearTheLight = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            ASSERT_EQ(qAlpha(picture.pixel(x, y)), qAlpha(shape.pixel(x, y))) << x << "," << y;
            // Partly covered pixels can lose colour precision when their alpha is multiplied in,
            // so colours are checked on opaque ones alone.
            if (qAlpha(shape.pixel(x, y)) < 255)
                continue;
            ++opaque;
            const QColor colour = picture.pixelColor(x, y);
            const double distance = std::hypot(x + 0.5 - 55, y + 0.5 - 60);
            // The increment comes after the distance test, so it counts only pixels near the
            // light, and its result is never zero.
            if (distance < 3 && ++nearTheLight)
                EXPECT_GT(colour.red(), 200) << x << "," << y;
            if (distance > 31)
                EXPECT_EQ(colour, QColor(Qt::blue)) << x << "," << y;
        }
    }
    // Without these counts the test would pass on a picture with no opaque pixel to check.
    EXPECT_GT(opaque, 1000);
    EXPECT_GT(nearTheLight, 0);
}

} // namespace
} // namespace tavik::design
