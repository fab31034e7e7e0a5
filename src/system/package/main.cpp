// tavik-package: makes the file that the updater installs from a bundle folder. It takes the bundle's program (the
// tunnel service is installed by an administrator and never travels with an update), stamps the version and build
// into the bundle's "bundle.json", and signs the manifest with the Ed25519 private key in the PEM file it is given.
//
//     tavik-package --key KEY.pem --bundle FOLDER --out FILE [--build N] [--version TEXT]
//
// It prints the package's SHA-256, which the version check hands out beside the address.
#include "BuildSettings.h"
#include "platform/linux/LinuxDeviceFacts.h"
#include "system/BundleArchive.h"
#include "system/BundleInstaller.h"
#include "system/UpdatePackage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextStream>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

int failWith(const QString& message)
{
    QTextStream(stderr) << "tavik-package: " << message << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption key(u"key"_s, u"The Ed25519 private key, a PEM file"_s, u"file"_s);
    const QCommandLineOption bundle(u"bundle"_s, u"The folder that holds the built program"_s, u"folder"_s);
    const QCommandLineOption out(u"out"_s, u"The package to write"_s, u"file"_s);
    const QCommandLineOption build(u"build"_s, u"The build number to stamp"_s, u"number"_s, settings::appBuild);
    const QCommandLineOption version(u"version"_s, u"The version to stamp"_s, u"text"_s, settings::appVersion);
    parser.addOptions({key, bundle, out, build, version});
    parser.process(application);
    if (!parser.isSet(key) || !parser.isSet(bundle) || !parser.isSet(out))
        return failWith(u"--key, --bundle and --out are needed"_s);
    bool numeric = false;
    const qint64 buildNumber = parser.value(build).toLongLong(&numeric);
    if (!numeric || buildNumber <= 0)
        return failWith(u"the build must be a positive number"_s);

    const QString programPath = parser.value(bundle) + u'/' + BundleInstaller::programName;
    QFile program(programPath);
    if (!program.open(QIODevice::ReadOnly))
        return failWith(u"no program in the bundle: "_s + programPath);
    const QByteArray stamp
        = QJsonDocument(QJsonObject {{u"version"_s, parser.value(version)}, {u"build"_s, QString::number(buildNumber)}})
              .toJson();

    QTemporaryFile archive;
    if (!archive.open())
        return failWith(u"no room for the archive: "_s + archive.errorString());
    TarWriter tar(archive);
    if (!tar.addFile(BundleInstaller::programName, program, program.size(), 0755)
        || !tar.addFile(LinuxDeviceFacts::bundleInfoName, stamp, 0644) || !tar.finish() || !archive.flush()
        || !archive.seek(0))
        return failWith(u"the archive cannot be written: "_s + archive.errorString());

    QSaveFile package(parser.value(out));
    if (!QDir().mkpath(QFileInfo(package.fileName()).path()) || !package.open(QIODevice::WriteOnly))
        return failWith(u"the package cannot be written to "_s + package.fileName() + u": "_s + package.errorString());
    if (const std::optional<QString> failed
        = writeUpdatePackage(package, parser.value(version), buildNumber, archive, parser.value(key)))
        return failWith(*failed);
    if (!package.commit())
        return failWith(u"the package cannot be written: "_s + package.errorString());

    QFile written(parser.value(out));
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!written.open(QIODevice::ReadOnly) || !digest.addData(&written))
        return failWith(u"the package cannot be read back"_s);
    QTextStream(stdout) << digest.result().toHex() << "  " << QFileInfo(written).fileName() << '\n';
    return 0;
}
