// The region ranges: the data set's lines as the build converts them, and the ranges file as the tunnel service reads
// it, which a user may write. What the converter writes must read back, and blocks that were read must take the place
// of their country's list whole.
#include "FuzzInput.h"
#include "tunnel/RegionRanges.h"

#include <QJsonArray>

#include <cstdlib>

using namespace tavik;
using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const int form = input.choice(2);
    const QByteArray text = input.rest();

    std::optional<tunnel::RegionRanges> ranges;
    if (form == 0) {
        const std::optional<QByteArray> converted = tunnel::convertCountryRanges(text, {u"RU"_s, u"RO"_s}, u"1"_s);
        if (!converted)
            return 0;
        ranges = tunnel::parseRegionRanges(*converted);
        if (!ranges)
            std::abort();
    } else {
        ranges = tunnel::parseRegionRanges(text);
        if (!ranges)
            return 0;
    }
    const QJsonObject configuration {{u"routing"_s,
        QJsonObject {{u"rules"_s, QJsonArray {QJsonObject {{u"ip"_s, QJsonArray {u"geoip:ru"_s, u"geoip:ro"_s}}}}}}}};
    int replaced = 0;
    const QJsonObject expanded = tunnel::withRegionRanges(configuration, *ranges, &replaced);
    const qsizetype blocks = expanded.value(u"routing"_s)
                                 .toObject()
                                 .value(u"rules"_s)
                                 .toArray()
                                 .at(0)
                                 .toObject()
                                 .value(u"ip"_s)
                                 .toArray()
                                 .size();
    const qsizetype expected = ranges->blocks.value(u"RU"_s).size() + ranges->blocks.value(u"RO"_s).size()
        + (ranges->has(u"RU"_s) ? 0 : 1) + (ranges->has(u"RO"_s) ? 0 : 1);
    if (blocks != expected || replaced != int(ranges->has(u"RU"_s)) + int(ranges->has(u"RO"_s)))
        std::abort();
    return 0;
}
