// The move into the applications folder, from a folder whose path has spaces, quotes and other characters that a
// shell or a desktop entry would take for syntax; the entry that starts the moved program; the schemes' handler.
#include "system/ApplicationsFolder.h"

#include "UpdateFixture.h"
#include "base/Localization.h"

namespace tavik::test {
namespace {

using namespace Qt::StringLiterals;

// The Exec key's value back into the program's path, as a desktop reads it: the string value's escapes first,
// then the quoted argument's.
QString execProgram(const QString& entry)
{
    QString value;
    for (const QString& line : entry.split(u'\n'))
        if (line.startsWith(u"Exec="_s))
            value = line.mid(5);
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == u'n' ? u'\n' : next == u't' ? u'\t' : next;
        } else {
            unescaped += value[i];
        }
    }
    if (!unescaped.startsWith(u'"'))
        return {};
    QString program;
    for (qsizetype i = 1; i < unescaped.size(); ++i) {
        // An escaped character, or the second of a doubled percent sign.
        const bool escaped = unescaped[i] == u'\\' || (unescaped[i] == u'%' && unescaped.mid(i + 1, 1) == u"%"_s);
        if (escaped && i + 1 < unescaped.size())
            program += unescaped[++i];
        else if (unescaped[i] == u'"')
            return unescaped.mid(i + 1) == u" %u"_s ? program : QString();
        else
            program += unescaped[i];
    }
    return {};
}

class Moving : public ::testing::Test, protected UpdateWorld { };

TEST_F(Moving, MovesTheBundleFromAPathWithSpacesAndQuotesAndRegistersItsEntryAndSchemes)
{
    const QString downloads = folder.path() + uR"(/My "Downloads" it's $HOME `x` 100% \ here)"_s;
    const QString from = downloads + u"/Tavik VPN"_s;
    ASSERT_TRUE(QDir().mkpath(downloads));
    ASSERT_TRUE(QDir().rename(bundle, from));
    bundle = from;
    writeFile(folder.path() + u"/config/mimeapps.list"_s,
        "[Default Applications]\ntext/html=browser.desktop\nx-scheme-handler/vpn=other.desktop\n\n[Added "
        "Associations]\n"
        "image/png=viewer.desktop\n");
    applications = folder.path() + u"/Home Apps"_s;

    const auto updater = makeUpdater();
    EXPECT_EQ(updater->moveToApplications(), std::nullopt);

    const QString moved = applications + u"/Tavik VPN"_s;
    EXPECT_FALSE(QFileInfo::exists(from));
    EXPECT_EQ(readFile(moved + u"/tavik-vpn"_s), "#!/bin/sh\necho old\n");
    EXPECT_TRUE(QFileInfo(moved + u"/tavik-vpn"_s).isExecutable());
    EXPECT_EQ(relaunched, QStringList {moved + u"/tavik-vpn"_s});

    const QString entry = QString::fromUtf8(readFile(folder.path() + u"/data/applications/tavik-vpn.desktop"_s));
    EXPECT_EQ(execProgram(entry), moved + u"/tavik-vpn"_s) << entry.toStdString();
    EXPECT_TRUE(entry.contains(u"MimeType=x-scheme-handler/tavikvpnapp;x-scheme-handler/vpn;\n"_s));
    EXPECT_EQ(readFile(folder.path() + u"/config/mimeapps.list"_s),
        "[Default Applications]\ntext/html=browser.desktop\nx-scheme-handler/tavikvpnapp=tavik-vpn.desktop\n"
        "x-scheme-handler/vpn=tavik-vpn.desktop\n\n[Added Associations]\nimage/png=viewer.desktop\n");
}

TEST_F(Moving, TheEntryQuotesEveryProgramPathSoThatItReadsBackAsItWas)
{
    for (const QString& program : {u"/home/a/Applications/Tavik VPN/tavik-vpn"_s, uR"(/x/"quoted"/tavik-vpn)"_s,
             uR"(/x/back\slash/$dollar/`tick`/tavik-vpn)"_s, u"/x/100% sure/tavik-vpn"_s, u"/x/тавик/tavik-vpn"_s}) {
        const QString entry = desktopEntryText({u"tavik-vpn.desktop"_s, u"Tavik VPN"_s, program, u"tavik-vpn"_s, {}});
        EXPECT_EQ(execProgram(entry), program) << entry.toStdString();
    }
    // A line break cannot be written into an entry: refused, and nothing written.
    const DesktopFolders folders {folder.path() + u"/data/applications"_s, folder.path() + u"/mimeapps.list"_s, {}};
    EXPECT_TRUE(
        registerDesktopEntry({u"tavik-vpn.desktop"_s, u"Tavik VPN"_s, u"/x/a\nb/tavik-vpn"_s, {}, {}}, folders));
    EXPECT_FALSE(QFileInfo::exists(folders.applications + u"/tavik-vpn.desktop"_s));
}

TEST_F(Moving, ABundleOfTheSameNameInTheFolderIsLeftAloneAndTheMoveRefused)
{
    const QString other = folder.path() + u"/Downloads/Tavik VPN"_s;
    writeFile(other + u"/tavik-vpn"_s, "#!/bin/sh\necho downloaded\n", executable);
    bundle = other;
    const auto updater = makeUpdater();
    EXPECT_EQ(updater->moveToApplications(), localized("move.exists"));
    EXPECT_EQ(readFile(applications + u"/Tavik VPN/tavik-vpn"_s), "#!/bin/sh\necho old\n");
    EXPECT_EQ(readFile(other + u"/tavik-vpn"_s), "#!/bin/sh\necho downloaded\n");
    EXPECT_TRUE(relaunched.isEmpty());
}

} // namespace
} // namespace tavik::test
