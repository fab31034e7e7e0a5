#include "base/Json.h"
#include "base/Localization.h"
#include "models/VPNConnectionMode.h"
#include "models/VPNStatus.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

TEST(VPNStatus, ListsItsCasesAndIsMadeOnlyFromAnExactRawText)
{
    EXPECT_EQ(allCases<VPNStatus>(),
        (std::array {VPNStatus::disconnected, VPNStatus::connecting, VPNStatus::connected, VPNStatus::disconnecting,
            VPNStatus::error}));
    EXPECT_EQ(fromRawValue<VPNStatus>(u"connected"), VPNStatus::connected);
    for (const auto text : {u"Connected", u"connected ", u"", u"vpn.connected"})
        EXPECT_EQ(fromRawValue<VPNStatus>(text), std::nullopt);
}

TEST(VPNStatus, ShowsItsTranslatedText)
{
    {
        Localization russian(Language::russian);
        EXPECT_EQ(localizedText(VPNStatus::disconnecting), u"Отключение…"_s);
    }
    Localization english(Language::english);
    EXPECT_EQ(displayKey(VPNStatus::error), u"vpn.error"_s);
    for (VPNStatus status : allCases<VPNStatus>())
        EXPECT_NE(localizedText(status), displayKey(status)) << rawValue(status).toStdString();
    EXPECT_EQ(localizedText(VPNStatus::connected), u"Connected"_s);
}

TEST(VPNConnectionMode, IsItsBareRawTextInJson)
{
    EXPECT_EQ(json::decode<VPNConnectionMode>(QByteArray(R"("tcp")")), VPNConnectionMode::tcp);
    EXPECT_EQ(json::decode<VPNConnectionMode>(QByteArray(R"("auto")")), VPNConnectionMode::automatic);
    for (const char* text : {R"("udp")", R"("TCP")", "1", "null"})
        EXPECT_THROW(json::decode<VPNConnectionMode>(QByteArray(text)), json::DecodeError) << text;
    EXPECT_EQ(json::compact(json::encode(VPNConnectionMode::automatic)), QByteArray(R"("auto")"));
    EXPECT_EQ(allCases<VPNConnectionMode>(), (std::array {VPNConnectionMode::automatic, VPNConnectionMode::tcp}));
}
