// The symbol names that the screens use ("chevron.right") and the icons of the installed icon set that draw them,
// in one table. The product's own pictures (the rabbit, the mark) are reached by their names through the same door.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tavik::design {

// Every symbol name of the table, in its order.
QStringList symbolNames();
// The file that draws a symbol name or one of the product's own pictures; none for a name the table does not know.
std::optional<QString> symbolFile(const QString& name);
// The product's own pictures, each drawn as a single-colour shape that takes the colour it is painted with.
QStringList artworkNames();

} // namespace tavik::design
