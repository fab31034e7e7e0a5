// The region ranges: the data set's ranges as the fewest blocks, the compact file read strictly, the user's
// replacement put over the installed file, and the blocks in place of the core's country lists.
#include "tunnel/RegionRanges.h"

#include "models/DirectRoutingRegion.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::tunnel;
using namespace Qt::StringLiterals;

namespace {

quint32 address(const char* dotted)
{
    quint32 value = 0;
    for (const QByteArray& part : QByteArray(dotted).split('.'))
        value = (value << 8) | part.toUInt();
    return value;
}

// The ASSERT leaves only this helper, so after a failed open the calling test is marked as failed
// but goes on. Opening with WriteOnly empties an existing file, which lets a test write the same
// path twice, and the file is closed on return, before anything reads it.
void write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(RegionRanges, CoversEachRangeWithTheFewestBlocks)
{
    struct Case {
        const char* first;
        const char* last;
        QStringList blocks;
    };
    for (const auto& [first, last, blocks] : {
             Case {"0.0.0.0", "255.255.255.255", {u"0.0.0.0/0"_s}},
             Case {"2.56.88.0", "2.56.88.255", {u"2.56.88.0/24"_s}},
             Case {"255.255.255.255", "255.255.255.255", {u"255.255.255.255/32"_s}},
             Case {"10.0.0.1", "10.0.0.6", {u"10.0.0.1/32"_s, u"10.0.0.2/31"_s, u"10.0.0.4/31"_s, u"10.0.0.6/32"_s}},
             Case {"128.0.0.0", "255.255.255.255", {u"128.0.0.0/1"_s}},
             Case {"5.8.0.0", "5.9.127.255", {u"5.8.0.0/16"_s, u"5.9.0.0/17"_s}},
             Case {"10.0.0.2", "10.0.0.1", {}},
         })
        EXPECT_EQ(cidrBlocks(address(first), address(last)), blocks) << first << " to " << last;
}

TEST(RegionRanges, ConvertsTheDataSetsRangesOfTheRegionsAlone)
{
    const QByteArray csv = "1.0.0.0,1.0.0.255,AU\n"
                           "5.8.0.0,5.8.255.255,RU\r\n"
                           // Touching and overlapping ranges of one country join; the order does not matter.
                           "5.9.128.0,5.9.255.255,RU\n"
                           "5.9.0.0,5.9.191.255,RU\n"
                           "31.0.0.0,31.0.0.127,RO\n"
                           "31.0.0.128,31.0.0.255,KZ\n"
                           // A line of a country that is not asked for is not even read.
                           "not,an address,CN\n"
                           "\n";
    const std::optional<QByteArray> converted
        = convertCountryRanges(csv, {u"RU"_s, u"KZ"_s, u"GE"_s, u"RO"_s}, u"2.3.1"_s);
    ASSERT_TRUE(converted);
    // The countries come in the order they were asked for, not in that of the data, where RO
    // stands before KZ. GE was asked for but has no range, so it gets no line at all.
    EXPECT_EQ(*converted,
        "version 2.3.1\n"
        "RU 5.8.0.0/15\n"
        "KZ 31.0.0.128/25\n"
        "RO 31.0.0.0/25\n");

    // The converter's output goes straight into the strict reader, so a change to the format on
    // one side alone fails here.
    const std::optional<RegionRanges> read = parseRegionRanges(*converted);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, u"2.3.1"_s);
    EXPECT_EQ(read->blocks.size(), 3);
    EXPECT_FALSE(read->has(u"GE"_s)) << "the data set named no range of it";

    // Each bad line follows data that converts, and it alone makes the whole conversion return
    // nothing: a missing last address, a part of 256, a reversed range, an address of three parts.
    // They name RU, which is asked for, because a line of another country would be skipped.
    // cidrBlocks() answers a reversed range with an empty list, but here it is refused.
    for (const QByteArray& broken : {QByteArray("5.8.0.0,RU\n"), QByteArray("5.8.0.0,5.8.0.256,RU\n"),
             QByteArray("5.9.0.0,5.8.0.0,RU\n"), QByteArray("5.8.0,5.8.0.255,RU\n")})
        EXPECT_FALSE(convertCountryRanges(csv + broken, {u"RU"_s}, u"1"_s)) << broken.toStdString();
}

TEST(RegionRanges, ReadsTheFileStrictly)
{
    const std::optional<RegionRanges> read = parseRegionRanges("# the sandbox's own\n"
                                                               "\n"
                                                               "ro\t192.88.99.61/32  10.1.2.3/8\n"
                                                               "RO 172.16.0.0/12\n");
    ASSERT_TRUE(read);
    // The version line may be left out; the version is then empty and the file still counts as
    // read.
    EXPECT_TRUE(read->version.isEmpty());
    EXPECT_EQ(read->blocks.value(u"RO"_s), (QStringList {u"192.88.99.61/32"_s, u"10.0.0.0/8"_s, u"172.16.0.0/12"_s}));
    EXPECT_TRUE(read->has(u"ro"_s));

    // Each text is a file of one bad line, and the reader returns nothing for it. A single address
    // needs its /32 written out, a country needs at least one block, and the version is exactly
    // one word.
    for (const char* broken :
        {"RU 1.2.3/24", "RU 1.2.3.4", "RU 256.0.0.0/8", "RU 1.2.3.4/33", "RU 1.2.3.4/", "RU 1.2.3.4/x", "RUS 1.0.0.0/8",
            "R1 1.0.0.0/8", "RU", "version", "version 1 2", "RU 2001:db8::/32", "RU 01.2.3.4.5/8"})
        EXPECT_FALSE(parseRegionRanges(broken)) << broken;
}

TEST(RegionRanges, TheUsersReplacementTakesThePlaceOfTheCountriesItNames)
{
    const QTemporaryDir folder;
    const QString installed = folder.filePath(u"installed"_s);
    const QString replacement = folder.filePath(u"replacement"_s);

    const RegionRanges nothing = readRegionRanges(installed, replacement);
    EXPECT_TRUE(nothing.blocks.isEmpty());
    EXPECT_TRUE(nothing.problem.isEmpty()) << "files that are not there are no problem";

    write(installed, "version 7\nRU 5.8.0.0/15\nRO 31.0.0.0/25\n");
    write(replacement, "RO 192.88.99.61/32\n");
    // A country in the replacement loses all its installed blocks: RO keeps only the /32, not
    // both. RU and the version, which the replacement does not mention, come from the installed
    // file.
    const RegionRanges both = readRegionRanges(installed, replacement);
    EXPECT_EQ(both.version, u"7"_s);
    EXPECT_EQ(both.blocks.value(u"RU"_s), QStringList {u"5.8.0.0/15"_s});
    EXPECT_EQ(both.blocks.value(u"RO"_s), QStringList {u"192.88.99.61/32"_s});
    EXPECT_EQ(both.replaced, QSet<QString> {u"RO"_s});
    EXPECT_TRUE(both.problem.isEmpty());

    // Without its prefix length the line is refused, so RO falls back to the installed /25 and the
    // problem is reported beside usable blocks.
    write(replacement, "RO 192.88.99.61\n");
    const RegionRanges broken = readRegionRanges(installed, replacement);
    EXPECT_EQ(broken.blocks.value(u"RO"_s), QStringList {u"31.0.0.0/25"_s}) << "a broken replacement changes nothing";
    EXPECT_TRUE(broken.replaced.isEmpty());
    EXPECT_TRUE(broken.problem.contains(u"replacement"_s));

    write(installed, "RU everything\n");
    // No replacement path is given, so the problem can only come from the installed file.
    const RegionRanges unreadable = readRegionRanges(installed, {});
    EXPECT_TRUE(unreadable.blocks.isEmpty());
    EXPECT_TRUE(unreadable.problem.contains(u"data set"_s));
}

TEST(RegionRanges, TakeThePlaceOfTheCoresCountryListsTheyHold)
{
    RegionRanges ranges;
    ranges.blocks.insert(u"RU"_s, {u"5.8.0.0/15"_s, u"31.0.0.0/25"_s});
    ranges.blocks.insert(u"RO"_s, {u"192.88.99.61/32"_s});
    const QJsonArray rules {
        QJsonObject {{u"ip"_s, QJsonArray {u"geoip:ru"_s, u"203.0.113.0/24"_s}}, {u"outboundTag"_s, u"direct"_s}},
        QJsonObject {{u"source"_s, QJsonArray {u"geoip:RO"_s}}, {u"ip"_s, QJsonArray {u"geoip:private"_s}},
            {u"outboundTag"_s, u"block"_s}},
        // What the ranges cannot stand for stays for the core: a country they lack, the inverse of one, a file.
        QJsonObject {{u"ip"_s, QJsonArray {u"geoip:cn"_s, u"geoip:!ru"_s, u"ext:geoip.dat:ru"_s}},
            {u"outboundTag"_s, u"proxy"_s}},
        QJsonObject {{u"domain"_s, QJsonArray {u"geoip:ru"_s}}, {u"outboundTag"_s, u"proxy"_s}},
        u"not a rule"_s,
    };
    const QJsonObject configuration {
        {u"outbounds"_s, QJsonArray {}}, {u"routing"_s, QJsonObject {{u"rules"_s, rules}}}};
    // Starts at a value that no count can have, so the 2 below must have been written by the call.
    int replaced = -1;
    const QJsonObject result = withRegionRanges(configuration, ranges, &replaced);
    // geoip:ru in the first rule and geoip:RO in the second, whatever their case. The three blocks
    // put in for them are not what is counted.
    EXPECT_EQ(replaced, 2);
    const QJsonArray expanded = result.value(u"routing"_s).toObject().value(u"rules"_s).toArray();
    // Rules are rewritten in place and none is dropped, not even the entry that is no object, so
    // the indexes below match those of the input.
    ASSERT_EQ(expanded.size(), rules.size());
    // The blocks stand where the country entry stood, ahead of the range that followed it.
    EXPECT_EQ(expanded.at(0).toObject().value(u"ip"_s).toArray(),
        (QJsonArray {u"5.8.0.0/15"_s, u"31.0.0.0/25"_s, u"203.0.113.0/24"_s}));
    EXPECT_EQ(expanded.at(0).toObject().value(u"outboundTag"_s), u"direct"_s);
    EXPECT_EQ(expanded.at(1).toObject().value(u"source"_s).toArray(), QJsonArray {u"192.88.99.61/32"_s});
    EXPECT_EQ(expanded.at(1).toObject().value(u"ip"_s).toArray(), QJsonArray {u"geoip:private"_s});
    // The domain rule holds geoip:ru too, but only address lists are expanded.
    for (int untouched : {2, 3, 4})
        EXPECT_EQ(expanded.at(untouched), rules.at(untouched)) << untouched;

    const QJsonObject withoutRouting {{u"outbounds"_s, QJsonArray {}}};
    EXPECT_EQ(withRegionRanges(withoutRouting, ranges), withoutRouting);
}

TEST(RegionRanges, TheBuildsFileHoldsEveryRegionWhereNpmCouldFetchTheDataSet)
{
    QFile file(QStringLiteral(TAVIK_REGION_RANGES_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // An empty file must parse as well, because this runs before the branch for a build without
    // the data set.
    const std::optional<RegionRanges> read = parseRegionRanges(text);
    ASSERT_TRUE(read);
    if constexpr (TAVIK_BUILT_WITH_NPM == 0) {
        // The build said that the data set is not part of it.
        EXPECT_TRUE(text.isEmpty());
        return;
    }
    EXPECT_FALSE(read->version.isEmpty());
    for (const DirectRoutingRegion region : allCases<DirectRoutingRegion>())
        EXPECT_FALSE(read->blocks.value(rawValue(region)).isEmpty()) << rawValue(region).toStdString();
    // With the loop above, an equal count means that the file holds no country beyond the regions.
    EXPECT_EQ(read->blocks.size(), qsizetype(allCases<DirectRoutingRegion>().size()));
}
