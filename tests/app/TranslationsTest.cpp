// Every text of the interface in both languages: each key that the sources name has its own English and Russian
// wording, and the two tables hold the same keys.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The path is compiled in through a macro, and both scans below start from it.
const QString sourceDir = QStringLiteral(TAVIK_SOURCE_DIR);

// Key to translation, of every table of one language.
QMap<QString, QString> translations(const QString& language)
{
    QMap<QString, QString> table;
    QDirIterator files(sourceDir + u"/translations"_s, {u"*_"_s + language + u".ts"_s}, QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        QXmlStreamReader xml(&file);
        // Kept across rounds of the loop: the id is read at the message element and used at the
        // translation element inside it.
        QString key;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"message"_s)
                key = xml.attributes().value(u"id"_s).toString();
            else if (xml.isStartElement() && xml.name() == u"translation"_s) {
                // Files are merged into one table, so an id repeated in another file fails here
                // too; insert() then replaces the earlier text.
                EXPECT_FALSE(table.contains(key)) << "twice: " << key.toStdString();
                table.insert(key, xml.readElementText());
            }
        }
        // The reader is also at its end after a parse error, so without this check a broken file
        // would look like a short one.
        EXPECT_FALSE(xml.hasError()) << file.fileName().toStdString() << ": " << xml.errorString().toStdString();
    }
    return table;
}

// The keys that the product's sources look up by name.
QSet<QString> keysInSources()
{
    // Finds literal keys with at least one dot: localized(u"move.error") yields move.error, while
    // a key without a dot or one put together at run time is not seen.
    static const QRegularExpression lookup(
        uR"re((?:qsTrId|localized)\(\s*(?:u|QStringLiteral\()?"([a-z0-9_]+(?:\.[a-z0-9_]+)+)")re"_s);
    QSet<QString> keys;
    QDirIterator files(
        sourceDir + u"/src"_s, {u"*.cpp"_s, u"*.h"_s, u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& match : lookup.globalMatch(text))
            keys.insert(match.captured(1));
    }
    return keys;
}

TEST(Translations, EveryKeyHasItsOwnWordsInEnglishAndInRussian)
{
    const QMap<QString, QString> english = translations(u"en"_s);
    const QMap<QString, QString> russian = translations(u"ru"_s);
    ASSERT_FALSE(english.isEmpty());

    const QSet<QString> used = keysInSources();
    // A scan that found nothing would let the loop below pass without checking anything.
    EXPECT_GT(used.size(), 50);
    for (const QString& key : used) {
        EXPECT_TRUE(english.contains(key)) << "no English text for " << key.toStdString();
        EXPECT_TRUE(russian.contains(key)) << "no Russian text for " << key.toStdString();
    }
    // The two loops together compare the tables both ways, so keys that no source names are
    // covered as well.
    for (auto [key, text] : english.asKeyValueRange()) {
        EXPECT_FALSE(text.trimmed().isEmpty()) << key.toStdString();
        EXPECT_TRUE(russian.contains(key)) << "only in English: " << key.toStdString();
    }
    for (auto [key, text] : russian.asKeyValueRange()) {
        EXPECT_FALSE(text.trimmed().isEmpty()) << key.toStdString();
        EXPECT_TRUE(english.contains(key)) << "only in Russian: " << key.toStdString();
    }
}

} // namespace
