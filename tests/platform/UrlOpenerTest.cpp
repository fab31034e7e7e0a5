/*
 * Checks which links may leave the application and which files may be previewed, without starting
 * a desktop program. The policy function is first tried alone against a table of links. The opener
 * is then driven through open() and preview() with a launcher that only records the URL and
 * answers as the test has set it. No error means that the launcher took the URL; a refusal must
 * leave the record empty, while a launcher that says no gives a different code.
 */
#include "platform/linux/DesktopUrlOpener.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

struct LinkCase {
    const char* link;
    bool leaves;
};

// Links come from notifications and the service as well as from the application: only web, mail, Telegram and
// the product's own may reach the desktop's opener.
TEST(UrlPolicy, LetsOnlyWebMailTelegramAndOwnLinksLeave)
{
    // An allowed scheme is not enough: https without a host and mailto without an address stay.
    // Case makes no difference either way, so HTTPS leaves and FILE does not; text without a
    // scheme, or that does not parse, stays too.
    for (const auto& [link, leaves] : {
             LinkCase {"https://tavik.test/pricing?plan=year#top", true},
             LinkCase {"http://example.test/", true},
             LinkCase {"HTTPS://Tavik.Test/open", true},
             LinkCase {"https:///no-host", false},
             LinkCase {"mailto:support@tavik.test", true},
             LinkCase {"mailto:", false},
             LinkCase {"tg://resolve?domain=tavik_login_bot&start=login_abc", true},
             LinkCase {"tavikvpnapp://servers", true},
             LinkCase {"TavikVPNApp://server/42", true},
             LinkCase {"vpn://servers", true},
             LinkCase {"file:///etc/passwd", false},
             LinkCase {"FILE:///home/user/.ssh/id_ed25519", false},
             LinkCase {"javascript:alert(1)", false},
             LinkCase {"data:text/html,<script>alert(1)</script>", false},
             LinkCase {"ftp://example.test/file", false},
             LinkCase {"smb://server/share", false},
             LinkCase {"/etc/passwd", false},
             LinkCase {"servers", false},
             LinkCase {"//tavik.test/path", false},
             LinkCase {"", false},
             LinkCase {"http://[::1", false},
             LinkCase {"%%%:::", false},
         })
        EXPECT_EQ(mayLeaveApplication(QUrl(QString::fromUtf8(link))), leaves) << link;
}

class Opening : public testing::Test {
protected:
    // The launcher reads m_desktopTakes when it is called, so a test may change the answer after
    // the opener is built. m_own has to be declared before m_opener, which takes its path here.
    Opening()
        : m_opener({m_own.path()}, [this](const QUrl& url) {
            m_launched.append(url);
            return m_desktopTakes;
        })
    {
    }

    // Gives the path as joined from the folder, with links unresolved. The file is closed on
    // return, so it is complete when a test previews it.
    QString write(const QTemporaryDir& folder, const QString& name)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("log");
        return file.fileName();
    }

    QTemporaryDir m_own;
    QTemporaryDir m_elsewhere;
    QList<QUrl> m_launched;
    bool m_desktopTakes = true;
    DesktopUrlOpener m_opener;
};

TEST_F(Opening, HandsAnAllowedLinkToTheDesktop)
{
    EXPECT_EQ(m_opener.open(QUrl(u"tg://resolve?domain=tavik_support_bot"_s)), std::nullopt);
    EXPECT_EQ(m_launched, QList<QUrl> {QUrl(u"tg://resolve?domain=tavik_support_bot"_s)});
}

TEST_F(Opening, RefusesAnyOtherLinkWithoutReachingTheDesktop)
{
    for (const QString& link : {u"file:///etc/passwd"_s, u"javascript:alert(1)"_s, u"relative/path"_s}) {
        const std::optional<Error> refusal = m_opener.open(QUrl(link));
        ASSERT_TRUE(refusal.has_value()) << link.toStdString();
        EXPECT_TRUE(refusal->is(UrlOpener::errorDomain.toString(), UrlOpener::refused)) << link.toStdString();
    }
    EXPECT_TRUE(m_launched.isEmpty());
}

TEST_F(Opening, SaysSoWhenTheDesktopWouldNotOpenIt)
{
    m_desktopTakes = false;
    const std::optional<Error> failure = m_opener.open(QUrl(u"https://tavik.test/"_s));
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->is(UrlOpener::errorDomain.toString(), UrlOpener::failed));
}

TEST_F(Opening, PreviewsAFileTheApplicationWrote)
{
    const QString log = write(m_own, u"vpn_events.txt"_s);
    EXPECT_EQ(m_opener.preview(log), std::nullopt);
    // The launcher gets the canonical path, which differs from the one passed in when the
    // temporary folder is itself reached through a link.
    EXPECT_EQ(m_launched, QList<QUrl> {QUrl::fromLocalFile(QFileInfo(log).canonicalFilePath())});
}

TEST_F(Opening, PreviewsNothingFromOutsideItsOwnFolders)
{
    // The foreign file exists and can be read, so its refusal comes from where it lies and not
    // from its absence.
    const QString foreign = write(m_elsewhere, u"secret.txt"_s);
    ASSERT_TRUE(QDir(m_own.path()).mkdir(u"sub"_s));
    // The link lies in the own folder but leads out of it; only resolving it shows that.
    ASSERT_TRUE(QFile::link(foreign, m_own.filePath(u"planted.txt"_s)));
    // A folder whose name merely begins with the own folder's is not inside it.
    QDir sibling(m_own.path() + u"-sibling"_s);
    ASSERT_TRUE(sibling.mkpath(u"."_s));
    QFile(sibling.filePath(u"file.txt"_s)).open(QIODevice::WriteOnly);
    // The second path goes from sub back to the own folder, up to the parent they share and into
    // the other folder, and so names the foreign file; sub has to exist for that. Folders, a
    // missing file and an empty path are refused with the same code.
    for (const QString& path : {
             foreign,
             m_own.filePath(u"sub/../../"_s) + QFileInfo(foreign).dir().dirName() + u"/secret.txt"_s,
             m_own.filePath(u"planted.txt"_s),
             m_own.filePath(u"sub"_s),
             m_own.path(),
             m_own.filePath(u"missing.txt"_s),
             sibling.filePath(u"file.txt"_s),
             QString(),
         }) {
        const std::optional<Error> refusal = m_opener.preview(path);
        ASSERT_TRUE(refusal.has_value()) << path.toStdString();
        EXPECT_TRUE(refusal->is(UrlOpener::errorDomain.toString(), UrlOpener::refused)) << path.toStdString();
    }
    EXPECT_TRUE(m_launched.isEmpty());
    // The sibling lies beside the temporary folders, not in them, so nothing else removes it.
    sibling.removeRecursively();
}

} // namespace
