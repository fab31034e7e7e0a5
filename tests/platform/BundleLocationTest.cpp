// Whether the application lies in the applications folder, over real folders and links in a temporary home.
#include "platform/linux/BundleLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

// Lays out a temporary home with bundles inside and outside the applications folder, and a store
// beside that home. The program files are empty, since only their paths matter here.
class Installed : public testing::Test {
protected:
    // The checks are EXPECT because the ASSERT macros return from the function, which a
    // constructor does not allow. The member root is already built when this body runs, although
    // it is declared further down.
    Installed()
    {
        for (const QString& folder : {u"home/Applications/Tavik"_s, u"home/ApplicationsOld/Tavik"_s,
                 u"home/Downloads/Tavik"_s, u"home/bin"_s, u"store/Tavik"_s})
            EXPECT_TRUE(QDir(root.path()).mkpath(folder));
        for (const QString& program : {u"home/Applications/Tavik/tavik-vpn"_s, u"home/Applications/tavik-vpn"_s,
                 u"home/ApplicationsOld/Tavik/tavik-vpn"_s, u"home/Downloads/Tavik/tavik-vpn"_s,
                 u"store/Tavik/tavik-vpn"_s}) {
            QFile file(path(program));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // Three kinds of link: to the program file itself, to a bundle's folder from within
        // Applications, and to a whole applications folder.
        EXPECT_TRUE(QFile::link(path(u"home/Applications/Tavik/tavik-vpn"_s), path(u"home/bin/tavik-vpn"_s)));
        EXPECT_TRUE(QFile::link(path(u"home/Downloads/Tavik"_s), path(u"home/Applications/Linked"_s)));
        EXPECT_TRUE(QFile::link(path(u"store"_s), path(u"home/Apps"_s)));
    }

    QString path(const QString& relative) const { return root.filePath(relative); }

    // The program becomes an absolute path under the temporary root, but the folder is passed on
    // as given, so a leading ~ has to be resolved against the temporary home and not the real one.
    bool inApplications(const QString& program, const QString& folder = u"~/Applications"_s) const
    {
        return BundleLocation(path(program), folder, path(u"home"_s)).isInApplicationsFolder();
    }

    // Removes the whole tree when the fixture is destroyed, so each test starts from a fresh one.
    QTemporaryDir root;
};

TEST_F(Installed, OnlyABundleInsideTheApplicationsFolderWithLinksResolvedIsIn)
{
    struct Case {
        const char* what;
        QString program;
        QString folder;
        bool in;
    };
    // Both sides are compared after links are resolved. home/bin/tavik-vpn leads to
    // home/Applications/Tavik/tavik-vpn and is in; home/Applications/Linked/tavik-vpn leads to
    // home/Downloads/Tavik/tavik-vpn and is out; ~/Apps leads to store, so store/Tavik/tavik-vpn
    // is in. ApplicationsOld guards against a bare comparison of name beginnings, and the loose
    // program shows that a bundle folder must lie in between.
    for (const auto& [what, program, folder, in] : {
             Case {"a bundle in the folder", u"home/Applications/Tavik/tavik-vpn"_s, u"~/Applications"_s, true},
             Case {"the folder given in full", u"home/Applications/Tavik/tavik-vpn"_s, path(u"home/Applications"_s),
                 true},
             Case {"the folder given with a trailing slash", u"home/Applications/Tavik/tavik-vpn"_s,
                 u"~/Applications/"_s, true},
             Case {"a bundle elsewhere", u"home/Downloads/Tavik/tavik-vpn"_s, u"~/Applications"_s, false},
             Case {"a folder whose name begins the same", u"home/ApplicationsOld/Tavik/tavik-vpn"_s,
                 u"~/Applications"_s, false},
             Case {"the program loose in the folder", u"home/Applications/tavik-vpn"_s, u"~/Applications"_s, false},
             Case {
                 "started through a link to the installed program", u"home/bin/tavik-vpn"_s, u"~/Applications"_s, true},
             Case {"a link in the folder to a bundle elsewhere", u"home/Applications/Linked/tavik-vpn"_s,
                 u"~/Applications"_s, false},
             Case {"an applications folder that is a link", u"store/Tavik/tavik-vpn"_s, u"~/Apps"_s, true},
             Case {"an applications folder that does not exist", u"home/Applications/Tavik/tavik-vpn"_s,
                 u"~/Programs"_s, false},
             Case {"a program that does not exist", u"home/Applications/Gone/tavik-vpn"_s, u"~/Applications"_s, false},
         }) {
        SCOPED_TRACE(what);
        EXPECT_EQ(inApplications(program, folder), in);
    }
}

} // namespace
