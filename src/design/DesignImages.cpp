/*
 * Builds image URLs whose text carries every colour and light, and paints the pictures when the
 * providers are handed that text back. The URL builders and the symbol provider's request method
 * must agree on the query keys and on colours as eight hex digits without a hash. A symbol is
 * first drawn for its coverage, then recoloured through it, while a flag keeps its own colours.
 * Both providers settle the target size first, so even an unknown name yields an image of that
 * size.
 */
#include "design/DesignImages.h"

#include "design/Flags.h"
#include "design/Symbols.h"

#include <QLinearGradient>
#include <QLoggingCategory>
#include <QPainter>
#include <QRadialGradient>
#include <QStringList>
#include <QSvgRenderer>
#include <QUrlQuery>

namespace tavik::design {

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(images, "tavik.design.images")

// What a picture is drawn at when the caller asks for no size.
constexpr QSize defaultSymbolSize(64, 64);
constexpr QSize defaultFlagSize(120, 90);

// The hash is cut off because in a URL it would begin the fragment: #ff112233 becomes ff112233,
// and fromHex puts it back.
QString hex(const QColor& color)
{
    return color.name(QColor::HexArgb).mid(1);
}

QColor fromHex(const QString& text)
{
    return QColor(u'#' + text);
}

// Scales up as well as down. A 120 by 90 picture in a 64 by 64 frame becomes 64 by 48, placed 8
// below the top.
QRectF fitted(QSizeF picture, QSizeF frame)
{
    const QSizeF size = picture.scaled(frame, Qt::KeepAspectRatio);
    return {QPointF((frame.width() - size.width()) / 2, (frame.height() - size.height()) / 2), size};
}

// A side that is zero or negative counts as not asked for and follows from the other by the
// fallback's proportions, in whole pixels: a width of 60 with the flag default of 120 by 90 gives
// 60 by 45.
QSize orDefault(const QSize& requested, QSize fallback)
{
    if (requested.width() > 0 && requested.height() > 0)
        return requested;
    if (requested.width() > 0)
        return {requested.width(), requested.width() * fallback.height() / fallback.width()};
    if (requested.height() > 0)
        return {requested.height() * fallback.width() / fallback.height(), requested.height()};
    return fallback;
}

} // namespace

QString symbolUrl(const QString& name, const QColor& color, const std::optional<RadialLight>& light)
{
    QUrlQuery query;
    query.addQueryItem(u"color"_s, hex(color));
    // The four light keys are written together; requestImage looks for core alone to decide
    // whether there is a light.
    if (light) {
        query.addQueryItem(u"core"_s, hex(light->core));
        query.addQueryItem(u"cx"_s, QString::number(light->center.x()));
        query.addQueryItem(u"cy"_s, QString::number(light->center.y()));
        query.addQueryItem(u"r"_s, QString::number(light->radius));
    }
    return u"image://"_s + symbolProviderId + u'/' + name + u'?' + query.toString(QUrl::FullyEncoded);
}

QString gradientSymbolUrl(const QString& name, const QList<QColor>& stops)
{
    QStringList colors;
    for (const QColor& stop : stops)
        colors.append(hex(stop));
    return u"image://"_s + symbolProviderId + u'/' + name + u"?stops="_s + colors.join(u',');
}

QString flagUrl(const QString& countryCode)
{
    return u"image://"_s + flagProviderId + u'/' + countryCode.toLower();
}

QImage paintedSymbol(const QString& file, QSize size, const QColor& color, const std::optional<RadialLight>& light)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before anything is drawn or
    // returned, also when the SVG can't be read.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return image;
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, fitted(renderer.defaultSize(), size));
    // From here the drawn picture serves only as a mask: SourceIn replaces its colours with the
    // paint and multiplies the paint's alpha by the picture's, so smooth edges survive and empty
    // pixels stay empty.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    if (light) {
        // Both coordinates and the radius are scaled by the width, which keeps the light circular
        // in a frame that isn't square. At width 200, a centre of (0.5, 0.25) and radius 0.4 give
        // (100, 50) and 80.
        const double width = size.width();
        QRadialGradient gradient(light->center * width, light->radius * width);
        gradient.setColorAt(0, light->core);
        gradient.setColorAt(1, color);
        painter.fillRect(image.rect(), gradient);
    } else {
        painter.fillRect(image.rect(), color);
    }
    return image;
}

QImage paintedGradientSymbol(const QString& file, QSize size, const QList<QColor>& stops)
{
    // Opaque black leaves the picture's coverage unchanged for the second fill below; without
    // stops the black picture itself is the result.
    QImage image = paintedSymbol(file, size, Qt::black, std::nullopt);
    if (stops.isEmpty())
        return image;
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), size.height()));
    const qsizetype last = stops.size() - 1;
    // Three stops land at 0, 0.5 and 1. A single stop is put at 0, which avoids dividing zero by
    // zero and paints one flat colour.
    for (qsizetype i = 0; i <= last; ++i)
        gradient.setColorAt(last == 0 ? 0 : double(i) / double(last), stops.at(i));
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), gradient);
    return image;
}

SymbolImageProvider::SymbolImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage SymbolImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const qsizetype mark = id.indexOf(u'?');
    // Without a question mark the index is -1, and left(-1) returns the whole id as the name.
    const QString name = id.left(mark);
    const QUrlQuery query(mark < 0 ? QString() : id.mid(mark + 1));
    const QSize target = orDefault(requestedSize, defaultSymbolSize);
    if (size)
        *size = target;
    const std::optional<QString> file = symbolFile(name);
    if (!file) {
        qCWarning(images) << "No symbol is named" << name;
        QImage blank(target, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }
    // Stops take precedence: when they are present, color and core are not read.
    if (query.hasQueryItem(u"stops"_s)) {
        QList<QColor> stops;
        for (const QString& stop : query.queryItemValue(u"stops"_s).split(u',', Qt::SkipEmptyParts))
            stops.append(fromHex(stop));
        return paintedGradientSymbol(*file, target, stops);
    }
    std::optional<RadialLight> light;
    if (query.hasQueryItem(u"core"_s))
        light = RadialLight {fromHex(query.queryItemValue(u"core"_s)),
            QPointF(query.queryItemValue(u"cx"_s).toDouble(), query.queryItemValue(u"cy"_s).toDouble()),
            query.queryItemValue(u"r"_s).toDouble()};
    return paintedSymbol(*file, target, fromHex(query.queryItemValue(u"color"_s)), light);
}

FlagImageProvider::FlagImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage FlagImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QSize target = orDefault(requestedSize, defaultFlagSize);
    if (size)
        *size = target;
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The id goes in as it came, since flagResource handles letter case and falls back to the
    // neutral flag.
    const QImage flag(flagResource(id));
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(fitted(flag.size(), target), flag);
    return image;
}

} // namespace tavik::design
