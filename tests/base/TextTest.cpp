/*
 * Checks that text is counted and cut by what a reader sees as one character, however many code
 * points it takes, and that translations fall back to the key or to English.
 */
#include "base/Text.h"

#include "base/Localization.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

TEST(Text, CountsWhatPeopleSeeAsOneCharacter)
{
    struct Case {
        QString text;
        qsizetype count;
    };
    for (const auto& [text, count] : {Case {u"abc"_s, 3}, Case {u"🇷🇺"_s, 1}, Case {u"e\u0301"_s, 1},
             Case {u"👨‍👩‍👧"_s, 1}, Case {u""_s, 0}, Case {u"Привет"_s, 6}})
        EXPECT_EQ(text::characterCount(text), count) << text.toStdString();
}

TEST(Text, CutsAtCharacterBoundaries)
{
    EXPECT_EQ(text::leftCharacters(u"🇷🇺🇩🇪x"_s, 2), u"🇷🇺🇩🇪"_s);
    // From the end, the four characters are the closing bracket, the flag (two code points), the
    // opening bracket and the space.
    EXPECT_EQ(text::droppingLastCharacters(u"Berlin (🇩🇪)"_s, 4), u"Berlin"_s);
    EXPECT_EQ(text::droppingLastCharacters(u"ab"_s, 5), QString());
    EXPECT_EQ(text::trimmed(u" \n\tx y\r\n"_s), u"x y"_s);
    EXPECT_TRUE(text::isBlank(u" \n "_s));
}

TEST(Localization, ShowsTheKeyWhereNoTranslationExistsAndRussianWhereAsked)
{
    EXPECT_EQ(localized("no.such.key"), u"no.such.key"_s);
    {
        // The block ends the Russian object's life before the English one is built.
        Localization russian(Language::russian);
        EXPECT_EQ(localized("vpn.connected"), u"Подключено"_s);
    }
    Localization english(Language::english);
    EXPECT_EQ(localized("vpn.connected"), u"Connected"_s);
    EXPECT_EQ(languageFor(QLocale(QLocale::Russian, QLocale::Kazakhstan)), Language::russian);
    EXPECT_EQ(languageCode(languageFor(QLocale(QLocale::German))), u"en"_s);
}
