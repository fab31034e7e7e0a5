/*
 * Answers questions about the machine and the build from small text files, whose paths come from
 * Sources, and from Qt. Nothing is cached: a file is read again at each call that needs it. A file
 * that is missing or makes no sense is no error; it leads to an empty answer or to the next
 * source, the kernel's version or the build's settings.
 */
#include "platform/linux/LinuxDeviceFacts.h"

#include "BuildSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QSysInfo>
#include <QUuid>

#include <cctype>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// This application's own 128-bit id: the machine id is keyed with it, so other applications cannot match ours.
constexpr QUuid applicationId {0x6b1f0c2a, 0x93d4, 0x4e57, 0xa8, 0x1c, 0x5d, 0x2e, 0x7f, 0x40, 0x96, 0xb3};

// A file that cannot be opened reads as an empty one, and anything past 4096 bytes is cut off.
QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096);
}

std::optional<QByteArray> machineId(const QString& path)
{
    const QByteArray text = readSmallFile(path).trimmed();
    // 32 hexadecimal digits; "uninitialized" and an empty file mean the machine has no id yet.
    if (text.size() != 32)
        return std::nullopt;
    // fromHex skips characters that are not hexadecimal, so without this check a malformed id
    // would quietly become a shorter key.
    for (const char digit : text) {
        if (!std::isxdigit(static_cast<unsigned char>(digit)))
            return std::nullopt;
    }
    return QByteArray::fromHex(text);
}

} // namespace

LinuxDeviceFacts::LinuxDeviceFacts(Sources sources)
    : m_sources(std::move(sources))
{
}

std::optional<QString> LinuxDeviceFacts::platformUUID() const
{
    const auto id = machineId(m_sources.machineId);
    if (!id)
        return std::nullopt;
    // HMAC-SHA256 keyed by the machine id over the application id, cut to a version 4 UUID.
    QByteArray hash
        = QMessageAuthenticationCode::hash(applicationId.toRfc4122(), *id, QCryptographicHash::Sha256).left(16);
    // fromRfc4122 takes exactly 16 bytes; bytes 6 and 8 carry the version and the variant in their
    // high bits, so 0xab becomes 0x4b here and 0xff becomes 0xbf below.
    hash[6] = char((hash[6] & 0x0f) | 0x40);
    hash[8] = char((hash[8] & 0x3f) | 0x80);
    return QUuid::fromRfc4122(hash).toString(QUuid::WithoutBraces).toUpper();
}

QString LinuxDeviceFacts::modelIdentifier() const
{
    return QString::fromUtf8(readSmallFile(m_sources.productName)).trimmed();
}

std::optional<QString> LinuxDeviceFacts::osVersionText() const
{
    const QList<QByteArray> lines = readSmallFile(m_sources.osRelease).split('\n');
    for (const QByteArray& line : lines) {
        if (!line.startsWith("VERSION_ID="))
            continue;
        QByteArray value = line.mid(int(qstrlen("VERSION_ID="))).trimmed();
        // Turns "12" in quotes into 12; the size check keeps a lone quote from passing as both the
        // opening and the closing one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        QString text = QString::fromUtf8(value);
        // A value that does not start with a number, such as "rolling", is passed over.
        if (!QVersionNumber::fromString(text).isNull())
            return text;
    }
    return std::nullopt;
}

QVersionNumber LinuxDeviceFacts::osVersion() const
{
    if (const std::optional<QString> text = osVersionText())
        return QVersionNumber::fromString(*text);
    // Only the leading numbers are parsed, so "6.1.0-18-amd64" gives 6.1.0.
    return QVersionNumber::fromString(QSysInfo::kernelVersion());
}

QString LinuxDeviceFacts::runningBundleInfo()
{
    // applicationDirPath needs the application object. Sources calls this when it is constructed,
    // so facts made before the application have no stamp path and use the build's settings.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() + u'/' + bundleInfoName : QString();
}

namespace {

// The stamp's text under the name, when the stamp is there and says it; else the build's setting.
std::optional<QString> stamped(const QString& stampPath, const QString& name, const QString& setting)
{
    QFile stamp(stampPath);
    if (!stampPath.isEmpty() && stamp.open(QIODevice::ReadOnly)) {
        // Broken JSON, a missing name and a value that is not a string, such as 42 without quotes,
        // all come out empty here and fall through to the setting.
        QString value = QJsonDocument::fromJson(stamp.read(4096)).object().value(name).toString();
        if (!value.isEmpty())
            return value;
    }
    return setting.isEmpty() ? std::nullopt : std::optional(setting);
}

} // namespace

std::optional<QString> LinuxDeviceFacts::bundleVersion() const
{
    return stamped(m_sources.bundleInfo, QStringLiteral("version"), settings::appVersion);
}

std::optional<QString> LinuxDeviceFacts::bundleBuild() const
{
    return stamped(m_sources.bundleInfo, QStringLiteral("build"), settings::appBuild);
}

QLocale LinuxDeviceFacts::locale() const
{
    return QLocale::system();
}

QTimeZone LinuxDeviceFacts::timeZone() const
{
    return QTimeZone::systemTimeZone();
}

} // namespace tavik
