/*
 * Checks three steps from a server to a drawn flag: choosing a flag or a symbol, turning a code
 * into a resource path, and scaling the picture into a requested size. The choice yields a
 * lower-case code, the path lookup takes either case and falls back to the neutral flag, and the
 * provider is called directly, with no QML engine. The tests share no state.
 */
#include "design/Flags.h"

#include "design/DesignImages.h"

#include <QImage>

#include <gtest/gtest.h>

namespace tavik::design {
namespace {

using namespace Qt::StringLiterals;

using Kind = FlagChoice::Kind;

struct Case {
    std::optional<FlagServer> server;
    std::optional<QString> countryCode;
    FlagChoice expected;
};

TEST(Flags, ChoosesTheCodeOrTheAutomaticEntrysSymbol)
{
    const Case cases[] {
        {std::nullopt, std::nullopt, {Kind::flag, u"us"_s, {}}},
        {std::nullopt, u"DE"_s, {Kind::flag, u"de"_s, {}}},
        {FlagServer {u"nl-1"_s, u"NL"_s}, std::nullopt, {Kind::flag, u"nl"_s, {}}},
        // The given code wins over the server's.
        {FlagServer {u"nl-1"_s, u"NL"_s}, u"fi"_s, {Kind::flag, u"fi"_s, {}}},
        // The automatic entries are told by their ids alone, whatever code comes with them.
        {FlagServer {u"auto-lte"_s, u"RU"_s}, u"de"_s, {Kind::symbol, {}, u"antenna.radiowaves.left.and.right"_s}},
        {FlagServer {u"auto-wifi"_s, {}}, std::nullopt, {Kind::symbol, {}, u"bolt.fill"_s}},
        {FlagServer {u"Auto-Wifi"_s, u"SE"_s}, std::nullopt, {Kind::flag, u"se"_s, {}}},
    };
    for (const auto& [server, countryCode, expected] : cases)
        EXPECT_EQ(chooseFlag(server, countryCode), expected)
            << (server ? server->id.toStdString() : "no server") << " " << countryCode.value_or(u"-"_s).toStdString();
}

TEST(Flags, FindsTheFlagOfACodeInAnyCaseAndTheNeutralOneForAnythingElse)
{
    EXPECT_EQ(flagResource(u"de"_s), u":/design/flags/de.png"_s);
    EXPECT_EQ(flagResource(u"DE"_s), u":/design/flags/de.png"_s);
    EXPECT_FALSE(QImage(flagResource(u"jp"_s)).isNull());
    // Each fails differently: no code, two letters without a flag, a longer code, a path with a
    // parent step, a single letter, and a letter outside ASCII with a digit.
    for (const QString& code : {u""_s, u"qq"_s, u"deu"_s, u"../de"_s, u"d"_s, u"ü1"_s})
        EXPECT_EQ(flagResource(code), neutralFlagResource) << code.toStdString();
    EXPECT_FALSE(QImage(neutralFlagResource).isNull());
}

TEST(Flags, TheProviderFitsTheFlagIntoItsFrameAndLeavesTheCornersToTheView)
{
    FlagImageProvider provider;
    QSize size;
    // At 28 high a 4:3 flag is 37.3 wide, so each side band is about 1.3 pixels: column 0 is clear
    // and column 2 fully covered.
    const QImage image = provider.requestImage(u"fr"_s, &size, QSize(40, 28));
    EXPECT_EQ(size, QSize(40, 28));
    // A 4:3 flag in a wider frame: centred, with clear bands at the sides; its own corner is square.
    EXPECT_EQ(image.pixelColor(0, 14).alpha(), 0);
    EXPECT_EQ(image.pixelColor(2, 0).alpha(), 255);
    EXPECT_GT(image.pixelColor(20, 14).lightness(), 240);
    EXPECT_LT(image.pixelColor(4, 14).lightness(), 150);
}

} // namespace
} // namespace tavik::design
