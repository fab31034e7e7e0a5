/*
 * Resolves symbol and picture names to the SVG files that draw them, and lists the names it knows.
 * Two constant tables hold the data: one pairs symbol names with icon names, the other holds
 * picture names. symbolFile searches both in turn, while the two list functions copy out one table
 * each. Nothing here changes at run time, so the calls need no order.
 */
#include "design/Symbols.h"

#include "BuildSettings.h"

#include <array>
#include <string_view>

namespace tavik::design {

using namespace Qt::StringLiterals;

namespace {

// Both members view string literals, which live as long as the program, so the table can be
// constexpr and owns no memory.
struct Symbol {
    // The key, compared whole and with case. The first match wins, so a second entry with the same
    // name would not be reached.
    std::string_view name;
    // The icon's file name without directory or extension; symbolFile adds both.
    std::string_view icon;
};

// Each name with the icon that reads the same at a glance.
constexpr std::array symbols {
    Symbol {"antenna.radiowaves.left.and.right", "broadcast"},
    Symbol {"apple.logo", "apple"},
    Symbol {"arrow.clockwise", "arrow-clockwise"},
    Symbol {"arrow.down", "arrow-down"},
    Symbol {"arrow.down.circle.fill", "arrow-down-circle-fill"},
    Symbol {"arrow.left.arrow.right", "arrow-left-right"},
    Symbol {"arrow.right.circle.fill", "arrow-right-circle-fill"},
    Symbol {"arrow.triangle.2.circlepath", "arrow-repeat"},
    Symbol {"arrow.up", "arrow-up"},
    Symbol {"arrow.up.arrow.down", "arrow-down-up"},
    Symbol {"arrowshape.turn.up.left", "reply"},
    Symbol {"arrowshape.turn.up.left.circle.fill", "reply-fill"},
    Symbol {"at", "at"},
    Symbol {"bolt.fill", "lightning-charge-fill"},
    Symbol {"chart.bar.fill", "bar-chart-fill"},
    Symbol {"checkmark", "check-lg"},
    Symbol {"checkmark.circle.fill", "check-circle-fill"},
    Symbol {"checkmark.shield", "shield-check"},
    Symbol {"chevron.down", "chevron-down"},
    Symbol {"chevron.left", "chevron-left"},
    Symbol {"chevron.right", "chevron-right"},
    Symbol {"chevron.up", "chevron-up"},
    Symbol {"clock", "clock"},
    Symbol {"clock.badge.xmark", "calendar-x"},
    Symbol {"creditcard", "credit-card"},
    Symbol {"crown.fill", "gem"},
    Symbol {"doc", "file-earmark"},
    Symbol {"doc.on.doc", "files"},
    Symbol {"doc.text.magnifyingglass", "file-earmark-text"},
    Symbol {"ellipsis", "three-dots"},
    Symbol {"envelope", "envelope"},
    Symbol {"envelope.badge", "envelope-exclamation"},
    Symbol {"envelope.badge.shield.half.filled", "envelope-check"},
    Symbol {"envelope.fill", "envelope-fill"},
    Symbol {"exclamationmark.circle.fill", "exclamation-circle-fill"},
    Symbol {"exclamationmark.triangle.fill", "exclamation-triangle-fill"},
    Symbol {"eye", "eye"},
    Symbol {"eye.slash", "eye-slash"},
    Symbol {"film", "film"},
    Symbol {"fingerprint", "fingerprint"},
    Symbol {"g.circle.fill", "google"},
    Symbol {"gearshape.fill", "gear-fill"},
    Symbol {"globe", "globe"},
    Symbol {"info.circle", "info-circle"},
    Symbol {"info.circle.fill", "info-circle-fill"},
    Symbol {"iphone.slash", "phone-vibrate"},
    Symbol {"key", "key"},
    Symbol {"ladybug", "bug"},
    Symbol {"list.bullet.rectangle", "card-list"},
    Symbol {"lock", "lock"},
    Symbol {"lock.fill", "lock-fill"},
    Symbol {"magnifyingglass", "search"},
    Symbol {"memorychip", "memory"},
    Symbol {"message", "chat"},
    Symbol {"network", "diagram-3"},
    Symbol {"number", "hash"},
    Symbol {"paperclip", "paperclip"},
    Symbol {"paperplane", "send"},
    Symbol {"paperplane.circle.fill", "telegram"},
    Symbol {"paperplane.fill", "send-fill"},
    Symbol {"person.badge.key.fill", "person-fill-lock"},
    Symbol {"person.badge.plus.fill", "person-plus-fill"},
    Symbol {"person.crop.circle", "person-circle"},
    Symbol {"photo", "image"},
    Symbol {"photo.on.rectangle", "images"},
    Symbol {"plus.circle.fill", "plus-circle-fill"},
    Symbol {"power", "power"},
    Symbol {"rectangle.portrait.and.arrow.right", "box-arrow-right"},
    Symbol {"safari", "compass"},
    Symbol {"server.rack", "hdd-rack"},
    Symbol {"square.and.arrow.up", "box-arrow-up"},
    Symbol {"star.fill", "star-fill"},
    Symbol {"trash", "trash"},
    Symbol {"waveform", "soundwave"},
    Symbol {"wifi", "wifi"},
    Symbol {"xmark", "x-lg"},
    Symbol {"xmark.circle", "x-circle"},
    Symbol {"xmark.circle.fill", "x-circle-fill"},
};

// The count is part of the type: an eighth name without a larger count does not compile, while a
// larger count without a name leaves an empty entry that an empty name would match.
constexpr std::array<std::string_view, 7> artwork {
    "TavikRabbitOff",
    "TavikRabbitConnecting",
    "TavikRabbitOn",
    "TavikRabbitError",
    "TavikRabbitSymbolOn",
    "TavikMark",
    "TavikAppIcon",
};

// The length is passed along because a string_view need not end in a null character. Latin-1 is
// enough while the tables hold plain ASCII; a UTF-8 letter outside it would come out as several
// wrong characters.
QString text(std::string_view view)
{
    return QString::fromLatin1(view.data(), qsizetype(view.size()));
}

} // namespace

// Builds a new list at each call. The picture names are not among these; artworkNames gives them.
QStringList symbolNames()
{
    QStringList names;
    for (const Symbol& symbol : symbols)
        names.append(text(symbol.name));
    return names;
}

QStringList artworkNames()
{
    QStringList names;
    for (std::string_view name : artwork)
        names.append(text(name));
    return names;
}

// Compares names only and does not look whether the file exists. The result is a resource path for
// a picture and a path in the icon directory for a symbol.
std::optional<QString> symbolFile(const QString& name)
{
    // Pictures come first, so one would hide a symbol of the same name. Here the name itself is
    // the file name: "TavikMark" gives ":/design/art/TavikMark.svg".
    for (std::string_view picture : artwork)
        if (name == text(picture))
            return u":/design/art/"_s + name + u".svg"_s;
    // The icon's name goes into the path, not the symbol's: "chevron.right" ends in
    // "/chevron-right.svg".
    for (const Symbol& symbol : symbols)
        if (name == text(symbol.name))
            return settings::symbolsDir + u'/' + text(symbol.icon) + u".svg"_s;
    return std::nullopt;
}

} // namespace tavik::design
