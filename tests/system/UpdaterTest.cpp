// The updater end to end over the fakes: a signed, newer package replaces the bundle and relaunches it, keeping the
// tunnel service's program as the same file and taking the tunnel down for the new build to bring up again; every
// unsafe or broken package is refused, leaves the installed bundle working and nothing beside it, and says why.
#include "UpdateFixture.h"
#include "base/Localization.h"
#include "system/BundleInstaller.h"
#include "system/UpdateSnooze.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavik::test {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Entry = PackageContents::Entry;

// Each test gets a fresh object of this class from GoogleTest, so the recorded requests, the list
// of relaunched programs and the bundle on disk start over. What must hold across several updates
// has to be checked inside one test.
class Updater : public ::testing::Test, protected UpdateWorld { };

TEST_F(Updater, InstallsANewerSignedBuildKeepsTheTunnelServiceAndRelaunchesIt)
{
    // Taken before the install, because only the inode tells the same file from a new copy with
    // equal bytes. Comparing contents would not notice that the running service's program had been
    // replaced.
    const ino_t tunnel = inodeOf(bundle + u"/tavik-tunnel"_s);
    const QByteArray bytes = package(PackageContents::newBuild());
    const auto updater = makeUpdater();
    install(*updater, serve(bytes), digestOf(bytes));

    EXPECT_FALSE(updater->lastFailure()) << updater->lastFailure().value_or(UpdateError {}).detail.toStdString();
    EXPECT_EQ(updater->phase(), MacAppUpdater::Phase::Relaunching);
    EXPECT_EQ(readFile(bundle + u"/tavik-vpn"_s), "#!/bin/sh\necho new\n");
    EXPECT_TRUE(QFileInfo(bundle + u"/tavik-vpn"_s).isExecutable());
    EXPECT_EQ(readFile(bundle + u"/bundle.json"_s), R"({"version":"1.0.1","build":"2"})");
    EXPECT_EQ(inodeOf(bundle + u"/tavik-tunnel"_s), tunnel);
    // The whole list is compared, so a second launch, or one from a path other than the installed
    // bundle's, fails as well.
    EXPECT_EQ(relaunched, QStringList {bundle + u"/tavik-vpn"_s});
    // Neither the old bundle nor the download stays behind.
    EXPECT_EQ(besideTheBundle(), QStringList {u"Tavik VPN"_s});
    EXPECT_FALSE(QFile::exists(folder.path() + u"/cache/update.package"_s));
}

TEST_F(Updater, TakesALiveTunnelDownForTheNewBuildWhichConnectsAgainOnce)
{
    signInAs(u"updating@tavik.test"_s);
    state.setConnectedServer(firstServer([](const Server& server) { return server.available; }));
    drive(manager.connect());
    // Without this stop, the check for a disconnected tunnel further down would also pass when the
    // connection had never come up.
    ASSERT_EQ(state.status(), VPNStatus::connected);

    const QByteArray bytes = package(PackageContents::newBuild());
    install(*makeUpdater(), serve(bytes), digestOf(bytes));
    pass(2s);
    EXPECT_EQ(state.status(), VPNStatus::disconnected);
    // The wish to reconnect is read from the preferences, not from the updater, since the new
    // build is another process and can learn of it only through what was stored. A missing value
    // fails here just as false does.
    EXPECT_EQ(preferences.boolean(kUpdateReconnect), true);

    // The new build, as it starts.
    const auto relaunched = makeUpdater();
    // In this test the local name hides the fixture's list of relaunched programs.
    relaunched->checkPendingReconnect();
    pass(5s);
    EXPECT_EQ(state.status(), VPNStatus::connected);
    // The flag must be gone, not merely false: using it up is what makes the reconnect happen
    // once, even when the check is called again.
    EXPECT_FALSE(preferences.boolean(kUpdateReconnect).has_value());
    relaunched->checkPendingReconnect();
    // One start comes from the connect at the top of the test and one from the first check for a
    // pending reconnect; a third would mean the second check had acted too.
    EXPECT_EQ(tunnel.starts, 2);
}

TEST_F(Updater, RefusesEveryUnsafeUpdateAndLeavesTheInstalledBuildWorking)
{
    const QString otherKey = folder.path() + u"/other.pem"_s;
    // The other key is a real one of the same kind, so the package is signed in good form and only
    // the match with the updater's public key can fail.
    writeFile(otherKey, makeUpdateKeyPair().privateKeyPem);
    // Shared by the cases that spoil only the address, the digest or the key, so their refusal
    // cannot come from the package itself.
    const QByteArray good = package(PackageContents::newBuild());
    // The third argument is the content of a file but the target of a link; a directory leaves it
    // empty.
    const auto entry = [](Entry::Kind kind, const char* name, QByteArray content = {}) {
        return Entry {kind, QString::fromUtf8(name), std::move(content), 0644};
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        // Where it is offered and with which digest; the served bytes' own when empty.
        QString url;
        // Because an empty digest is replaced by the right one, the case without a digest passes a
        // single space.
        QString sha256;
        // Nothing here leaves the choice of key to makeUpdater, while an empty string that is set
        // stands for a build without a key.
        std::optional<QString> publicKey;
        UpdateFailure refused;
    };
    // Each case spoils one thing and keeps the rest valid, so the expected kind shows which check
    // refused it. Half a package with the whole one's digest stops at the digest; cut by 700 bytes
    // but offered with its own digest, it passes that check and fails as malformed.
    const QList<Case> cases {
        {"a digest that is not the file's", good, {}, digestOf("something else"), {}, UpdateFailure::digestMismatch},
        {"a signature of another key", package(PackageContents::newBuild(), otherKey), {}, {}, {},
            UpdateFailure::badSignature},
        {"a download cut short", good.left(good.size() / 2), {}, digestOf(good), {}, UpdateFailure::digestMismatch},
        {"a package cut short, offered with its own digest", good.left(good.size() - 700), {}, {}, {},
            UpdateFailure::malformedPackage},
        {"a name that climbs out",
            package(PackageContents::newBuild().with(entry(Entry::Kind::file, "../escaped", "out"))), {}, {}, {},
            UpdateFailure::unsafeEntry},
        {"an absolute name", package(PackageContents::newBuild().with(entry(Entry::Kind::file, "/tmp/escaped", "out"))),
            {}, {}, {}, UpdateFailure::unsafeEntry},
        {"a link out of the bundle",
            package(PackageContents::newBuild().with(entry(Entry::Kind::link, "lib", "../../.."))), {}, {}, {},
            UpdateFailure::unsafeEntry},
        {"an absolute link", package(PackageContents::newBuild().with(entry(Entry::Kind::link, "lib", "/etc"))), {}, {},
            {}, UpdateFailure::unsafeEntry},
        {"a file written through a link",
            package(PackageContents::newBuild()
                    .with(entry(Entry::Kind::directory, "lib"))
                    .with(entry(Entry::Kind::link, "current", "lib"))
                    .with(entry(Entry::Kind::file, "current/library", "through the link"))),
            {}, {}, {}, UpdateFailure::unsafeEntry},
        {"the same build", package([] {
             // The fixture's new build is number 2. Number 1 equals the installed one and must be
             // refused too, so newer means strictly greater.
             PackageContents same = PackageContents::newBuild();
             same.build = 1;
             return same;
         }()),
            {}, {}, {}, UpdateFailure::notNewer},
        {"an older build", package([] {
             PackageContents older = PackageContents::newBuild();
             older.build = 0;
             return older;
         }()),
            {}, {}, {}, UpdateFailure::notNewer},
        {"plain http", good, u"http://downloads.tavik.test/tavik-vpn-0.package"_s, {}, {}, UpdateFailure::notHttps},
        {"no digest", good, {}, u" "_s, {}, UpdateFailure::noDigest},
        {"a build without a key", good, {}, {}, QString(), UpdateFailure::noKey},
        {"the tunnel service's program",
            package(PackageContents::newBuild().with(entry(Entry::Kind::file, "tavik-tunnel", "replaced"))), {}, {}, {},
            UpdateFailure::replacesTunnelService},
        {"no program", package(PackageContents {{entry(Entry::Kind::file, "README", "hello")}, 2}), {}, {}, {},
            UpdateFailure::noProgram},
        {"not a package at all", "<html>Not found</html>", {}, {}, {}, UpdateFailure::malformedPackage},
    };
    // The cases share one bundle and one record of requests. Damage done by one case would
    // therefore show in those after it, and the request count after the loop is a total: 17 cases
    // less the 3 refused early make 14.
    for (const Case& each : cases) {
        const QString url = each.url.isEmpty() ? serve(each.bytes) : each.url;
        const QString sha256 = each.sha256.isEmpty() ? digestOf(each.bytes) : each.sha256;
        // A new updater for each case, so that the failure read below cannot be left over from the
        // case before.
        const auto updater = makeUpdater(each.publicKey);
        install(*updater, url, sha256);

        // Stops the test before the next line reads a failure that is not there.
        ASSERT_TRUE(updater->lastFailure()) << each.what;
        EXPECT_EQ(updater->lastFailure()->kind, each.refused)
            << each.what << ": " << updater->lastFailure()->detail.toStdString();
        EXPECT_EQ(updater->phase(), MacAppUpdater::Phase::Failed) << each.what;
        EXPECT_FALSE(updater->failureText().isEmpty()) << each.what;
        // The keys of these texts begin with this prefix, so a text that starts with it is a key
        // shown for want of a translation.
        EXPECT_FALSE(updater->failureText().startsWith(u"update."_s)) << each.what;
        EXPECT_EQ(readFile(bundle + u"/tavik-vpn"_s), "#!/bin/sh\necho old\n") << each.what;
        // The staging folder lies beside the bundle, so this finds both a folder left behind and a
        // file that climbed out of it by one level.
        EXPECT_EQ(besideTheBundle(), QStringList {u"Tavik VPN"_s}) << each.what;
        EXPECT_FALSE(QFile::exists(folder.path() + u"/tmp/escaped"_s)) << each.what;
        EXPECT_TRUE(relaunched.isEmpty()) << each.what;
    }
    // Refused before the download: no request left for those.
    EXPECT_EQ(http.sentTo(u"downloads.tavik.test"_s).size(), cases.size() - 3);
}

TEST_F(Updater, ADownloadThatBreaksOffSaysSoAndTheRetryInstalls)
{
    const QByteArray bytes = package(PackageContents::newBuild());
    const QString url = serve(bytes);
    int attempts = 0;
    // A copy, taken before the handler is replaced; a reference would make the new handler call
    // itself without end.
    const FakeHttpClient::Handler serving = http.handler;
    http.handler = [&](const HttpRequest& request) {
        // The host is tested first, so requests to other hosts do not use up the one failure.
        if (request.url.host() == u"downloads.tavik.test"_s && ++attempts == 1)
            return HttpBehaviour::fail(URLError::networkConnectionLost);
        return serving(request);
    };
    const auto updater = makeUpdater();
    updater->downloadAndInstall(url, digestOf(bytes));
    finish(*updater);
    ASSERT_EQ(updater->phase(), MacAppUpdater::Phase::Failed);
    EXPECT_EQ(updater->lastFailure()->kind, UpdateFailure::downloadFailed);
    EXPECT_EQ(updater->failureText(), localized("update.failure.download_failed"));

    // The retry takes no arguments, so the updater must have kept the address and digest of the
    // failed attempt.
    updater->retry();
    finish(*updater);
    EXPECT_EQ(updater->phase(), MacAppUpdater::Phase::Relaunching);
    EXPECT_EQ(readFile(bundle + u"/tavik-vpn"_s), "#!/bin/sh\necho new\n");
}

TEST_F(Updater, ARequiredUpdateStartsByItselfOnlyWithAnAddressAndWhenNothingRuns)
{
    const QByteArray bytes = package(PackageContents::newBuild());
    const QString url = serve(bytes);
    struct Case {
        bool required;
        QString url;
        bool starts;
    };
    // An address of blanks counts as none, just like an empty one.
    for (const auto& [required, address, starts] : {Case {true, url, true}, Case {false, url, false},
             Case {true, QString(), false}, Case {true, u"  "_s, false}}) {
        const auto updater = makeUpdater();
        updater->autoStartRequiredUpdate(required, address, digestOf(bytes));
        // Asked right after the call and before any time passes, so the updater has to leave its
        // idle phase within the call itself.
        EXPECT_EQ(!updater->isIdle(), starts) << required << ' ' << address.toStdString();
        // Runs a started update to its end, so it does not reach into the next case.
        finish(*updater);
    }
    // A failed update is not started again by itself: the prompt's retry does that.
    const auto failed = makeUpdater(QString());
    failed->autoStartRequiredUpdate(true, url, digestOf(bytes));
    pass(1s);
    ASSERT_EQ(failed->phase(), MacAppUpdater::Phase::Failed);
    const qsizetype requests = http.sent.size();
    failed->autoStartRequiredUpdate(true, url, digestOf(bytes));
    pass(1s);
    EXPECT_EQ(http.sent.size(), requests);
}

// A disk that fills up while the package is downloaded, and while it is unpacked: the limit of a file's size stands
// in for it.
TEST_F(Updater, AFullDiskLeavesTheInstalledBundleAndNoStagingFolderAndSaysSo)
{
    // Eight times the limit of 64 KiB set below, so that the download and the unpacking both run
    // into it.
    const QByteArray large(qsizetype(512) * 1024, 'x');
    const QByteArray bytes = package(PackageContents::newBuild(large));
    const auto withFullDisk = [](const std::function<void()>& run) {
        rlimit previous {};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        // Set up before the limit is lowered, so it is put back even when the assertion below
        // leaves the lambda early. The limit holds for the whole process and would otherwise break
        // later tests.
        const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_FSIZE, &previous); });
        // By default this signal ends the process; ignored, it lets the write past the limit fail
        // with an error that the updater can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previous;
        // Only the soft limit is lowered. The hard one stays, so the process may raise the soft
        // one again without privileges.
        small.rlim_cur = rlim_t(64) * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        run();
    };

    const auto updater = makeUpdater();
    const QString url = serve(bytes);
    withFullDisk([&] { install(*updater, url, digestOf(bytes)); });
    ASSERT_TRUE(updater->lastFailure());
    EXPECT_EQ(updater->lastFailure()->kind, UpdateFailure::writeFailed);
    EXPECT_EQ(updater->failureText(), localized("update.failure.write_failed"));
    EXPECT_EQ(readFile(bundle + u"/tavik-vpn"_s), "#!/bin/sh\necho old\n");
    EXPECT_EQ(besideTheBundle(), QStringList {u"Tavik VPN"_s});

    const QString path = folder.path() + u"/large.package"_s;
    // Written and verified outside the limit, so that in this half only the unpacking can fail.
    ASSERT_TRUE(writeFile(path, bytes));
    const PackageCheck check
        = verifyUpdatePackage(path, digestOf(bytes), *UpdatePublicKey::fromBase64(keys.publicKeyBase64), 1);
    ASSERT_FALSE(check.error);
    std::optional<UpdateError> failed;
    withFullDisk([&] {
        // The installer ends inside the lambda, so the check for leftovers sees the folder after
        // its destructor has run.
        BundleInstaller installer(bundle);
        failed = installer.stage(path, check.archiveOffset, check.manifest.archiveSize);
    });
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kind, UpdateFailure::writeFailed);
    EXPECT_EQ(readFile(bundle + u"/tavik-vpn"_s), "#!/bin/sh\necho old\n");
    EXPECT_EQ(besideTheBundle(), QStringList {u"Tavik VPN"_s});
}

// A process killed while it unpacks the new bundle leaves the old one whole, a staging folder beside it and perhaps a
// download; the next start removes both.
TEST_F(Updater, WhatAKilledUpdateLeftIsRemovedAtTheNextStart)
{
    // 16 MiB keep the unpacking busy long enough for the parent to see it under way.
    const QByteArray bytes = package(PackageContents::newBuild(QByteArray(qsizetype(16) * 1024 * 1024, 'x')));
    const QString path = folder.path() + u"/new.package"_s;
    ASSERT_TRUE(writeFile(path, bytes));
    const PackageCheck check
        = verifyUpdatePackage(path, digestOf(bytes), *UpdatePublicKey::fromBase64(keys.publicKeyBase64), 1);
    ASSERT_FALSE(check.error);
    // The child process only unpacks, so the beginning of a download is put here by hand.
    ASSERT_TRUE(writeFile(folder.path() + u"/cache/.update.package.Xb3kQ2"_s, bytes.left(4096)));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The updater's own unpacking, in a process of its own that is killed before it could end.
        BundleInstaller installer(bundle);
        // Should the unpacking finish before the kill, the pause after it keeps the process alive,
        // so it still ends by the signal and the installer's destructor does not run.
        installer.stage(path, check.archiveOffset, check.manifest.archiveSize);
        ::pause();
        ::_exit(0);
    }
    // True once a second entry with the program in it lies beside the bundle. The first entry is
    // taken for the staging folder, which relies on it being listed ahead of the installed bundle.
    const auto staged = [&] {
        const QStringList beside = besideTheBundle();
        return beside.size() == 2 && QFileInfo::exists(applications + u'/' + beside.first() + u"/tavik-vpn"_s);
    };
    // Bounds the wait to 30 seconds. When it runs out the child is killed all the same, and the
    // later assertion reports that nothing was staged.
    const QDeadlineTimer deadline(30000);
    while (!staged() && !deadline.hasExpired())
        ::usleep(500);
    ::kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so nothing is still being written when the folders are
    // looked at.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(staged()) << "the unpacking never began";
    EXPECT_EQ(readFile(bundle + u"/tavik-vpn"_s), "#!/bin/sh\necho old\n");

    // Making the updater is all that the next start does here; no method is called on it before
    // the checks.
    const auto next = makeUpdater();
    EXPECT_EQ(besideTheBundle(), QStringList {u"Tavik VPN"_s});
    EXPECT_TRUE(QDir(folder.path() + u"/cache"_s).isEmpty());
    EXPECT_EQ(readFile(bundle + u"/tavik-vpn"_s), "#!/bin/sh\necho old\n");
}

} // namespace
} // namespace tavik::test
