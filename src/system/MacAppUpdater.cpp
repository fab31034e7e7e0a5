/*
 * Fetches an update, checks it, swaps it in for the running bundle and starts the new program.
 * downloadAndInstall spawns run, which awaits install; install moves through the phases and hands
 * an error back as a value, so that run deletes the package before it reports the failure. On
 * separate paths, moveToApplications puts the bundle elsewhere and relaunches it, and
 * checkPendingReconnect acts on the preference that install sets when a tunnel was up.
 */
#include "system/MacAppUpdater.h"

#include "base/Console.h"
#include "base/Localization.h"
#include "system/BundleInstaller.h"
#include "system/UpdatePackage.h"
#include "system/UpdateSnooze.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 maximumPackage = qint64(4) * 1024 * 1024 * 1024;

QString packagePath(const QString& folder)
{
    return folder + u"/update.package"_s;
}

// The checks and the staging read and write the whole package; they run beside the main thread.
struct Prepared {
    std::optional<UpdateError> error;
    qint64 build = 0;
};

// Runs on a pool thread. A package that fails its check is never unpacked, and the staging uses
// the offset and size that the check found.
Prepared verifyAndStage(const QString& package, const QString& sha256, const UpdatePublicKey& key, qint64 runningBuild,
    BundleInstaller& installer)
{
    const PackageCheck check = verifyUpdatePackage(package, sha256, key, runningBuild);
    if (check.error)
        return {check.error, 0};
    return {installer.stage(package, check.archiveOffset, check.manifest.archiveSize), check.manifest.build};
}

std::optional<UpdateError> refusal(UpdateFailure kind, QString detail)
{
    return UpdateError {kind, std::move(detail)};
}

} // namespace

MacAppUpdater::MacAppUpdater(Services services, Settings settings, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_settings(std::move(settings))
{
    // What a kill in the middle of an earlier update left beside the bundle and among the downloads.
    if (!m_settings.bundle.isEmpty())
        BundleInstaller::removeLeftovers(m_settings.bundle);
    // To QDir an empty path is the current folder, which must not be removed.
    if (!m_settings.downloadFolder.isEmpty())
        QDir(m_settings.downloadFolder).removeRecursively();
}

MacAppUpdater::~MacAppUpdater() = default;

// A successful update stays in Relaunching and so counts as busy, which keeps another download
// from starting while the program is being replaced. Failed is not busy, which is what lets retry
// through.
bool MacAppUpdater::isBusy() const
{
    return m_phase != Phase::Idle && m_phase != Phase::Failed;
}

void MacAppUpdater::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void MacAppUpdater::fail(const UpdateError& error)
{
    consoleLine(u"❌ Update failed (%1): %2"_s.arg(rawValue(error.kind), error.detail));
    // Kind and text are in place before the phase changes, so whoever answers phaseChanged can
    // read them.
    m_failure = error;
    m_failureText = localized(failureKey(error.kind));
    setPhase(Phase::Failed);
}

void MacAppUpdater::downloadAndInstall(const QString& url, const QString& sha256)
{
    if (isBusy())
        return;
    // retry passes these very members in, and assigning them to themselves does no harm.
    m_lastUrl = url;
    m_lastSha256 = sha256;
    m_tasks.spawn(u"update"_s, [this, url, sha256](std::stop_token stop) { return run(url, sha256, stop); });
}

void MacAppUpdater::retry()
{
    if (m_phase == Phase::Failed)
        downloadAndInstall(m_lastUrl, m_lastSha256);
}

void MacAppUpdater::autoStartRequiredUpdate(bool isRequired, const QString& url, const QString& sha256)
{
    // Asks for Idle rather than for not busy: after a failure a required update waits for retry
    // instead of starting over by itself.
    if (isRequired && !QUrl(url).isEmpty() && !url.trimmed().isEmpty() && m_phase == Phase::Idle)
        downloadAndInstall(url, sha256);
}

Task<> MacAppUpdater::run(QString url, QString sha256, std::stop_token stop)
{
    m_failure.reset();
    m_failureText.clear();
    const std::optional<UpdateError> failed = co_await install(url, sha256, stop);
    QFile::remove(packagePath(m_settings.downloadFolder));
    if (failed)
        fail(*failed);
}

Task<std::optional<UpdateError>> MacAppUpdater::install(QString url, QString sha256, std::stop_token stop)
{
    // Refused before anything is fetched.
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.scheme() != u"https"_s || address.host().isEmpty())
        co_return refusal(UpdateFailure::notHttps, u"the address is not https"_s);
    // fromHex skips what is not a hex digit, so one test is not enough: 64 characters with two bad
    // ones give 31 bytes, and 64 digits with a space between them give 32 bytes but 65 characters.
    if (QByteArray::fromHex(sha256.trimmed().toLatin1()).size() != 32 || sha256.trimmed().size() != 64)
        co_return refusal(UpdateFailure::noDigest, u"no SHA-256 was given"_s);
    const std::optional<UpdatePublicKey> key = UpdatePublicKey::fromBase64(m_settings.publicKey);
    if (!key)
        co_return refusal(UpdateFailure::noKey, u"this build has no key to check updates with"_s);
    bool numeric = false;
    const qint64 runningBuild = m_settings.runningBuild.toLongLong(&numeric);
    if (!numeric)
        co_return refusal(UpdateFailure::notNewer, u"the running build is not a number"_s);

    m_progress = -1;
    Q_EMIT progressChanged();
    setPhase(Phase::Downloading);
    const QString package = packagePath(m_settings.downloadFolder);
    if (!QDir().mkpath(m_settings.downloadFolder))
        co_return refusal(UpdateFailure::writeFailed, u"the download folder cannot be made"_s);
    HttpRequest request;
    request.url = address;
    request.cachePolicy = HttpRequest::CachePolicy::reloadIgnoringLocalAndRemoteCache;
    request.maximumBodySize = maximumPackage;
    // 50 of 200 bytes give 0.25; without a known total the progress stays at -1.
    const DownloadProgress progress = [this](qint64 received, qint64 total) {
        m_progress = total > 0 ? double(received) / double(total) : -1;
        Q_EMIT progressChanged();
    };
    std::optional<UpdateError> cut;
    try {
        co_await m_services.http.download(request, package, progress, stop);
    } catch (const Error& error) {
        // A file that cannot be written is the disk's doing, not the network's.
        const bool unwritable = urlErrorCode(error) == URLError::cannotWriteToFile;
        cut = UpdateError {unwritable ? UpdateFailure::writeFailed : UpdateFailure::downloadFailed, error.debugText()};
    }
    if (cut)
        co_return cut;

    setPhase(Phase::Verifying);
    // Lives in this coroutine, so each return from here on discards what is staged.
    BundleInstaller installer(m_settings.bundle);
    // run copies its arguments; std::ref passes the one installer, which cannot be copied and
    // stays alive because the future is awaited below.
    QFuture<Prepared> preparing
        = QtConcurrent::run(verifyAndStage, package, sha256, *key, runningBuild, std::ref(installer));
    const Prepared prepared = co_await preparing;
    if (prepared.error)
        co_return prepared.error;

    setPhase(Phase::Installing);
    const VPNStatus status = m_services.manager.state().status();
    if (std::optional<UpdateError> swapped = installer.swap())
        co_return swapped;
    consoleLine(u"✅ Build %1 installed"_s.arg(prepared.build));
    // The new build is the one that should carry the tunnel: it connects again as it starts.
    if (status == VPNStatus::connected || status == VPNStatus::connecting) {
        // Set before the disconnect, so the wish to reconnect is kept even when that fails. A
        // failure is only logged, as the new bundle is already in place.
        m_services.preferences.set(kUpdateReconnect, true);
        try {
            co_await m_services.manager.disconnect(updateInitiator, stop);
        } catch (const Error& error) {
            consoleLine(u"⚠️ The tunnel did not stop for the update: "_s + error.debugText());
        }
    }
    setPhase(Phase::Relaunching);
    m_services.relaunch(m_settings.bundle + u'/' + BundleInstaller::programName);
    co_return std::nullopt;
}

std::optional<QString> MacAppUpdater::moveToApplications()
{
    const BundleMove moved = moveBundle(m_settings.bundle, m_settings.applicationsFolder);
    if (moved.error) {
        consoleLine(u"❌ The application cannot be moved: "_s + *moved.error);
        return localized(*moved.error == u"exists"_s ? "move.exists" : "move.error");
    }
    m_settings.bundle = moved.bundle;
    DesktopEntry entry = m_settings.entry;
    entry.program = moved.bundle + u'/' + BundleInstaller::programName;
    // A failed registration does not undo the move, so it is only logged and the program still
    // starts from its new place.
    if (std::optional<QString> failed = registerDesktopEntry(entry, m_settings.desktop))
        consoleLine(u"⚠️ The desktop entry is not registered: "_s + *failed);
    m_services.relaunch(entry.program);
    return std::nullopt;
}

void MacAppUpdater::checkPendingReconnect()
{
    if (!m_services.preferences.boolean(kUpdateReconnect).value_or(false))
        return;
    // Removed before the attempt, so a reconnect that fails is not tried again at the next start.
    m_services.preferences.remove(kUpdateReconnect);
    m_tasks.spawn(u"reconnect after the update"_s, [this](std::stop_token stop) { return reconnectAfterUpdate(stop); });
}

Task<> MacAppUpdater::reconnectAfterUpdate(std::stop_token stop)
{
    // The new build has only just started: its session loads the saved tunnel beside this, and a connect before
    // that would find no tunnel to start and fall back to other servers.
    constexpr auto poll = std::chrono::milliseconds(100);
    // At most 100 rounds of 100 ms, 10 seconds of sleep in all; then connect is tried with or
    // without a tunnel manager. A stop ends the wait without connecting.
    for (int waited = 0; !m_services.manager.state().session().tunnelManager && waited < 100; ++waited)
        if (!co_await m_services.clock.sleepUnlessStopped(poll, stop))
            co_return;
    co_await m_services.manager.connect(Connector::userInitiator, stop);
}

} // namespace tavik
