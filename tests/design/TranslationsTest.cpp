/*
 * Checks that two texts have wording in English and in Russian, where a result equal to the key
 * counts as missing.
 */
#include "base/Localization.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

TEST(DesignTexts, HaveTheirOwnWordsInBothLanguages)
{
    const char* keys[] {"design.password.show", "design.password.hide"};
    QStringList english;
    {
        // The inner block ends the English localization before the Russian one begins.
        const Localization localization(Language::english);
        for (const char* key : keys) {
            english.append(localized(key));
            EXPECT_NE(english.last(), QString::fromLatin1(key));
        }
    }
    const Localization localization(Language::russian);
    for (qsizetype i = 0; i < english.size(); ++i) {
        const QString russian = localized(keys[i]);
        EXPECT_NE(russian, QString::fromLatin1(keys[i]));
        EXPECT_NE(russian, english.at(i));
    }
}

} // namespace
} // namespace tavik
