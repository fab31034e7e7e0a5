/*
 * Builds fonts for the interface's text styles and for the brand face. A style is an index into a
 * fixed table of sizes and weights; the brand face takes its family from the caller, as
 * registerBrandFont returned it.
 */
#include "design/Typography.h"

#include <QFontDatabase>
#include <QStringList>

#include <array>
#include <cmath>

namespace tavik::design {

using namespace Qt::StringLiterals;

namespace {

// The size is the one at a text scale of 1.
struct Face {
    double pixelSize;
    QFont::Weight weight;
};

// In the order of TextStyle.
constexpr std::array<Face, 13> scale {{
    {28, QFont::Bold},
    {18, QFont::DemiBold},
    {15, QFont::DemiBold},
    {15, QFont::DemiBold},
    {15, QFont::Normal},
    {13, QFont::Normal},
    {13, QFont::DemiBold},
    {12, QFont::Normal},
    {12, QFont::DemiBold},
    {12, QFont::Normal},
    {11, QFont::Normal},
    {11, QFont::DemiBold},
    {10, QFont::Bold},
}};

} // namespace

// at() throws for a style without a row, so the table and the enum must grow together.
QFont font(TextStyle style, double textScale)
{
    const Face face = scale.at(std::size_t(style));
    QFont result(interfaceFamily);
    // Pixel sizes are whole numbers in QFont, so the product is rounded: 15 × 1.25 = 18.75 gives
    // 19.
    result.setPixelSize(int(std::lround(face.pixelSize * textScale)));
    result.setWeight(face.weight);
    return result;
}

QFont brandFont(const QString& family, double pixelSize, int weight)
{
    QFont result(family);
    result.setPixelSize(int(std::lround(pixelSize)));
    result.setWeight(QFont::Weight(weight));
    return result;
}

QString registerBrandFont()
{
    // Once a process: the font database keeps every registration, and each engine's theme asks for the face.
    static const QString family = [] {
        // A failed load gives −1, for which the family list is empty, so the fallback covers a
        // missing file too.
        const int id = QFontDatabase::addApplicationFont(u":/design/fonts/brand-font"_s);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? interfaceFamily : families.first();
    }();
    return family;
}

} // namespace tavik::design
