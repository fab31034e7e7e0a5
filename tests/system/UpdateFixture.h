// An installed bundle in a folder of its own, a key pair made for the test, and packages built as the packager builds
// them (or spoiled as an attacker would), served over the fake HTTP client beside the stand-in service; the updater
// works over the real VPN session of fakes.
#pragma once

#include "base/Localization.h"
#include "support/FakeDesktop.h"
#include "system/BundleArchive.h"
#include "system/MacAppUpdater.h"
#include "system/UpdatePackage.h"
#include "system/UpdateSignature.h"
#include "vpn/ManagerFixture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace tavik::test {

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return false;
    file.close();
    return permissions == QFile::Permissions() || QFile::setPermissions(path, permissions);
}

inline ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// What a package holds: entries in archive order, and the build its manifest names.
struct PackageContents {
    struct Entry {
        enum class Kind { file, directory, link } kind = Kind::file;
        QString name;
        QByteArray content;
        int mode = 0644;
    };
    QList<Entry> entries;
    qint64 build = 2;

    static PackageContents newBuild(const QByteArray& program = "#!/bin/sh\necho new\n")
    {
        return {{{Entry::Kind::file, QStringLiteral("tavik-vpn"), program, 0755},
                    {Entry::Kind::file, QStringLiteral("bundle.json"), R"({"version":"1.0.1","build":"2"})", 0644}},
            2};
    }
    PackageContents& with(Entry entry)
    {
        entries.append(std::move(entry));
        return *this;
    }
};

struct UpdateWorld : SessionWorld {
    static constexpr auto executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

    UpdateWorld()
    {
        manager.start();
        writeFile(bundle + QStringLiteral("/tavik-vpn"), "#!/bin/sh\necho old\n", executable);
        writeFile(bundle + QStringLiteral("/tavik-tunnel"), "the administrator's tunnel service", executable);
        writeFile(keyFile, keys.privateKeyPem);
        http.handler = [service = routeTo(this->service), this](const HttpRequest& request) {
            if (request.url.host() == QStringLiteral("downloads.tavik.test"))
                return served.contains(request.url.path())
                    ? HttpBehaviour::answer(200, served.value(request.url.path()))
                    : HttpBehaviour::answer(404);
            return service(request);
        };
    }

    MacAppUpdater::Settings settings(QString publicKey) const
    {
        return {std::move(publicKey), QStringLiteral("1"), bundle, applications,
            folder.path() + QStringLiteral("/cache"),
            {QStringLiteral("tavik-vpn.desktop"), QStringLiteral("Tavik VPN"), {}, QStringLiteral("tavik-vpn"),
                {QStringLiteral("tavikvpnapp"), QStringLiteral("vpn")}},
            {folder.path() + QStringLiteral("/data/applications"),
                folder.path() + QStringLiteral("/config/mimeapps.list"), {}}};
    }
    std::unique_ptr<MacAppUpdater> makeUpdater(std::optional<QString> publicKey = std::nullopt)
    {
        return std::make_unique<MacAppUpdater>(MacAppUpdater::Services {http, preferences, manager, clock,
                                                   [this](const QString& program) { relaunched.append(program); }},
            settings(publicKey.value_or(keys.publicKeyBase64)));
    }

    // The package's bytes as the packager writes them, signed with the key file.
    QByteArray package(const PackageContents& contents, const QString& signingKey = {}) const
    {
        QBuffer archive;
        archive.open(QIODevice::ReadWrite);
        TarWriter tar(archive);
        for (const PackageContents::Entry& entry : contents.entries) {
            switch (entry.kind) {
            case PackageContents::Entry::Kind::file:
                EXPECT_TRUE(tar.addFile(entry.name, entry.content, entry.mode));
                break;
            case PackageContents::Entry::Kind::directory:
                EXPECT_TRUE(tar.addDirectory(entry.name));
                break;
            case PackageContents::Entry::Kind::link:
                EXPECT_TRUE(tar.addSymlink(entry.name, QString::fromUtf8(entry.content)));
                break;
            }
        }
        EXPECT_TRUE(tar.finish());
        archive.seek(0);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const std::optional<QString> failed = writeUpdatePackage(
            out, QStringLiteral("1.0.1"), contents.build, archive, signingKey.isEmpty() ? keyFile : signingKey);
        EXPECT_FALSE(failed) << failed.value_or(QString()).toStdString();
        return out.data();
    }
    static QString digestOf(const QByteArray& bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    // Serves the bytes and returns their address.
    QString serve(const QByteArray& bytes)
    {
        const QString path = QStringLiteral("/tavik-vpn-%1.package").arg(served.size());
        served.insert(path, bytes);
        return QStringLiteral("https://downloads.tavik.test") + path;
    }

    // Runs one update to its end.
    void install(MacAppUpdater& updater, const QString& url, const QString& sha256)
    {
        drive(updater.run(url, sha256, {}));
    }

    // Lets a started update run to its end: its checks run beside this thread, so this waits for them too, within a
    // bound.
    void finish(const MacAppUpdater& updater)
    {
        const QDeadlineTimer deadline(30000);
        do
            pass(std::chrono::milliseconds(100));
        while (updater.isBusy() && updater.phase() != MacAppUpdater::Phase::Relaunching && !deadline.hasExpired());
    }

    // Everything beside the bundle: the bundle itself and nothing that an update left.
    QStringList besideTheBundle() const
    {
        return QDir(applications).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    Localization localization {Language::english};
    QTemporaryDir folder;
    QString applications = folder.path() + QStringLiteral("/Applications");
    QString bundle = applications + QStringLiteral("/Tavik VPN");
    UpdateKeyPair keys = makeUpdateKeyPair();
    QString keyFile = folder.path() + QStringLiteral("/signing.pem");
    QHash<QString, QByteArray> served;
    QStringList relaunched;
};

} // namespace tavik::test
