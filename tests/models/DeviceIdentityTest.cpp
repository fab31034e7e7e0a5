#include "models/DeviceIdentity.h"

#include "BuildSettings.h"
#include "support/Fakes.h"

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <thread>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

const QString stored = u"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"_s;
const QString session = u"11111111-2222-4333-8444-555555555555"_s;
const QString platform = u"6F1C2E9A-3B4D-4C5E-8F70-1A2B3C4D5E6F"_s;

bool canonical(const QString& text)
{
    static const QRegularExpression form(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);
    return form.match(text).hasMatch();
}

struct Machine {
    test::FakeKeychain keychain;
    test::FakeAppGroup group;
    test::FakeDeviceFacts facts;
    DeviceIdentity identity {keychain, group, facts};
};

} // namespace

TEST(DeviceIdentity, NormalizesOnlyUUIDTexts)
{
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {u" 0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d\n"_s, stored},
        {stored, stored},
        {u"\t\n"_s, std::nullopt},
        {std::nullopt, std::nullopt},
        {u"{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}"_s, std::nullopt},
        {u"0A1B2C3D4E5F4A6B8C7D9E0F1A2B3C4D"_s, std::nullopt},
        {u"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4G"_s, std::nullopt},
        {u"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D5"_s, std::nullopt},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(normalizedHWID(input), expected) << input.value_or(u"(none)"_s).toStdString();
}

TEST(DeviceIdentity, ChoosesTheStoredIdentifierThenTheSuiteThenTheMachineThenANewOne)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> item;
        std::optional<QString> sessionDeviceId;
        std::optional<QString> platformUUID;
        std::optional<QString> expected; // none: a new random identifier
        std::optional<QByteArray> itemAfter;
    };
    const Case cases[] = {
        // A valid stored identifier wins in any form, and its bytes stay as they were.
        {"padded lower-case item", " 0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d\n", session, platform, stored,
            " 0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d\n"},
        {"invalid item, suite value", "not-a-uuid", session.toLower(), platform, session, session.toUtf8()},
        {"item not UTF-8, machine", QByteArray("\xff\xfe", 2), std::nullopt, platform, platform, platform.toUtf8()},
        {"no item, machine", std::nullopt, u"garbage"_s, platform, platform, platform.toUtf8()},
        {"no item, nothing usable", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        if (c.item)
            machine.keychain.items.insert(u"hwid"_s, *c.item);
        if (c.sessionDeviceId)
            machine.group.store.set(u"session_device_id"_s, *c.sessionDeviceId);
        machine.facts.uuid = c.platformUUID;

        const QString identifier = machine.identity.currentHWID();

        EXPECT_TRUE(canonical(identifier)) << identifier.toStdString();
        if (c.expected)
            EXPECT_EQ(identifier, *c.expected);
        EXPECT_EQ(machine.keychain.items.value(u"hwid"_s), c.itemAfter.value_or(identifier.toUtf8()));
        // A new item names the device identity's service; one stored before, without it, is found and kept.
        EXPECT_EQ(machine.keychain.services.value(u"hwid"_s), c.item ? QString() : settings::deviceIdentityService);
        // Once chosen and kept, the identifier is answered without asking the keychain again.
        const int calls = machine.keychain.calls;
        EXPECT_EQ(machine.identity.currentHWID(), identifier);
        EXPECT_EQ(machine.keychain.calls, calls);
    }
}

TEST(DeviceIdentity, NeitherWritesNorKeepsAnIdentifierWhileTheKeychainIsUnavailable)
{
    Machine machine;
    machine.group.store.set(u"session_device_id"_s, session);
    machine.keychain.locked = true;

    EXPECT_EQ(machine.identity.currentHWID(), session);
    EXPECT_TRUE(machine.keychain.items.isEmpty());
    const int calls = machine.keychain.calls;
    EXPECT_EQ(machine.identity.currentHWID(), session);
    EXPECT_GT(machine.keychain.calls, calls) << "the next call asks the keychain again";

    // Once it answers, the same identifier is written and kept.
    machine.keychain.locked = false;
    EXPECT_EQ(machine.identity.currentHWID(), session);
    EXPECT_EQ(machine.keychain.items.value(u"hwid"_s), session.toUtf8());
}

TEST(DeviceIdentity, KeepsNothingWhenTheWriteFails)
{
    Machine machine;
    machine.facts.uuid = std::nullopt;
    machine.keychain.refuseAdds = true;

    const QString first = machine.identity.currentHWID();
    const QString second = machine.identity.currentHWID();
    EXPECT_TRUE(canonical(first));
    EXPECT_NE(first, second) << "without a candidate each attempt makes a new identifier";
    EXPECT_TRUE(machine.keychain.items.isEmpty());
}

TEST(DeviceIdentity, FirstCallsFromSeveralThreadsAgreeOnOneIdentifier)
{
    Machine machine;
    machine.facts.uuid = std::nullopt;
    QString seen[4];
    {
        std::jthread threads[4];
        for (int i = 0; i < 4; ++i)
            threads[i] = std::jthread([&, i] { seen[i] = machine.identity.currentHWID(); });
    }
    for (const QString& each : seen)
        EXPECT_EQ(each, seen[0]);
    EXPECT_EQ(machine.keychain.items.value(u"hwid"_s), seen[0].toUtf8());
}

TEST(ClientIdentity, DescribesTheBuildAndTheMachine)
{
    struct Case {
        const char* name;
        std::optional<QString> version;
        std::optional<QString> build;
        QString model;
        QVersionNumber os;
        QString modelName;
        QString osText;
        QString agent;
    };
    const Case cases[] = {
        {"a Mac", u"2.4.1"_s, u"87"_s, u"Mac14,2"_s, {14, 5, 1}, u"Mac14,2"_s, u"14.5.1"_s,
            u"TavikVPN/2.4.1 (87) macOS Mac14,2"_s},
        {"patch zero", u"2.4.1"_s, u"87"_s, u"Mac14,2"_s, {14, 5, 0}, u"Mac14,2"_s, u"14.5"_s,
            u"TavikVPN/2.4.1 (87) macOS Mac14,2"_s},
        {"no build", u"2.4.1"_s, std::nullopt, u"Mac14,2"_s, {15}, u"Mac14,2"_s, u"15.0"_s,
            u"TavikVPN/2.4.1 (0) macOS Mac14,2"_s},
        {"nothing declared", std::nullopt, std::nullopt, u""_s, {15, 0}, u"Mac"_s, u"15.0"_s,
            u"TavikVPN/0.0.0 (0) macOS Mac"_s},
        {"simulator", u"1.0"_s, u"1"_s, u"arm64"_s, {14, 5}, u"Simulator"_s, u"14.5"_s,
            u"TavikVPN/1.0 (1) macOS Simulator"_s},
        {"phone", u"1.0"_s, u"1"_s, u"iPhone18,3"_s, {14, 5}, u"iPhone 17 Pro Max"_s, u"14.5"_s,
            u"TavikVPN/1.0 (1) macOS iPhone 17 Pro Max"_s},
        {"tablet", u"1.0"_s, u"1"_s, u"iPad16,4"_s, {14, 5}, u"iPad Pro 13\" M4"_s, u"14.5"_s,
            u"TavikVPN/1.0 (1) macOS iPad Pro 13\" M4"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeDeviceFacts facts;
        facts.version = c.version;
        facts.build = c.build;
        facts.model = c.model;
        facts.os = c.os;
        EXPECT_EQ(deviceModelName(facts), c.modelName);
        EXPECT_EQ(osVersionString(facts), c.osText);
        EXPECT_EQ(userAgent(facts), c.agent);
    }
    // The system's own text is sent as it stands, with the zeros the numbers drop.
    test::FakeDeviceFacts facts;
    facts.os = {24, 4};
    facts.osText = u"24.04"_s;
    EXPECT_EQ(osVersionString(facts), u"24.04"_s);
}

TEST(ClientIdentity, NamesTheListedModels)
{
    const std::pair<QString, QString> rows[] = {
        {u"iPhone18,5"_s, u"iPhone 17 Air"_s},
        {u"iPhone14,6"_s, u"iPhone SE (3rd gen)"_s},
        {u"iPhone12,8"_s, u"iPhone SE (2nd gen)"_s},
        {u"iPad16,3"_s, u"iPad Pro 13\" M4"_s},
        {u"iPad16,1"_s, u"iPad Air M3 11\""_s},
        {u"x86_64"_s, u"Simulator"_s},
        {u"MacBookPro18,3"_s, u"MacBookPro18,3"_s},
    };
    test::FakeDeviceFacts facts;
    for (const auto& [identifier, name] : rows) {
        facts.model = identifier;
        EXPECT_EQ(deviceModelName(facts), name) << identifier.toStdString();
    }
}
