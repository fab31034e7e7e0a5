/*
 * Moves the application's folder into an applications folder and registers it with the desktop.
 * moveBundle renames, or copies and deletes when the target is on another file system.
 * registerDesktopEntry writes the desktop entry, then makes it the handler of the URL schemes
 * through xdg-mime, or by editing mimeapps.list itself when that tool is absent or fails. Failures
 * come back as text, and an empty optional means success.
 */
#include "system/ApplicationsFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// Must be called before anything else can overwrite errno.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The link as it is written, relative or not.
bool copyLink(const QString& from, const QString& to)
{
    QByteArray target(4096, '\0');
    const ssize_t length = ::readlink(QFile::encodeName(from).constData(), target.data(), size_t(target.size()));
    // readlink neither ends the text with a zero nor reports a cut, so a result that fills the
    // buffer counts as too long.
    if (length <= 0 || length >= target.size())
        return false;
    target.truncate(length);
    return ::symlink(target.constData(), QFile::encodeName(to).constData()) == 0;
}

// A copy that keeps links as links and the files' permissions, for a move across file systems.
bool copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    // Hidden and system entries are asked for by name, since the iterator would otherwise pass
    // over dot files and broken links.
    QDirIterator entries(
        from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        // The path below the source is kept: bin/x under the old folder becomes bin/x under the
        // new one.
        const QString target = to + u'/' + QDir(from).relativeFilePath(info.filePath());
        bool done = false;
        // Links are tested first because isDir follows them: a link to a folder would otherwise
        // become a real, empty folder.
        if (info.isSymLink())
            done = copyLink(info.filePath(), target);
        else if (info.isDir())
            done = QDir().mkpath(target);
        else
            done = QFile::copy(info.filePath(), target) && QFile::setPermissions(target, info.permissions());
        if (!done)
            return false;
    }
    return true;
}

// A string value of a desktop entry: backslash, and the characters that would end or break the line.
QString escapedValue(const QString& value)
{
    QString escaped;
    for (const QChar c : value) {
        if (c == u'\\')
            escaped += u"\\\\"_s;
        else if (c == u'\n')
            escaped += u"\\n"_s;
        else if (c == u'\t')
            escaped += u"\\t"_s;
        else if (c == u'\r')
            escaped += u"\\r"_s;
        else
            escaped += c;
    }
    return escaped;
}

// Sets our schemes' handler in a mimeapps.list, keeping every other line.
QString withHandlers(const QString& list, const QString& desktopFile, const QStringList& schemes)
{
    QStringList lines = list.split(u'\n');
    // A final newline leaves an empty last element; dropping it keeps the rewritten list from
    // growing by a blank line each time. An empty list becomes no lines at all.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList keys;
    for (const QString& scheme : schemes)
        keys.append(u"x-scheme-handler/"_s + scheme);
    const QString section = u"[Default Applications]"_s;
    qsizetype start = lines.indexOf(section);
    if (start < 0) {
        lines.append(section);
        start = lines.size() - 1;
    }
    // The section runs to the next line that opens with a bracket, or to the end of the list.
    qsizetype end = start + 1;
    while (end < lines.size() && !lines[end].startsWith(u'['))
        ++end;
    // Old entries for our keys go first, so each key ends up in the section once. Going backwards
    // keeps the remaining indexes right, and end shrinks with every removal.
    for (qsizetype i = end - 1; i > start; --i) {
        if (keys.contains(lines[i].section(u'=', 0, 0).trimmed())) {
            lines.removeAt(i);
            --end;
        }
    }
    // After the section's last entry, before the blank lines that end it.
    qsizetype at = end;
    while (at - 1 > start && lines[at - 1].trimmed().isEmpty())
        --at;
    // With a section of one old entry and a blank line, the entry is removed, the position steps
    // back over the blank, and the new entry lands right under the header.
    for (const QString& key : std::as_const(keys))
        lines.insert(at++, key + u'=' + desktopFile);
    return lines.join(u'\n') + u'\n';
}

bool writeFile(const QString& path, const QByteArray& content)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
        && file.write(content) == content.size() && file.commit();
}

} // namespace

BundleMove moveBundle(const QString& bundle, const QString& applicationsFolder)
{
    // Links are resolved, so the real folder is moved and not a link to it. The result is empty
    // when the path does not exist.
    const QString from = QFileInfo(bundle).canonicalFilePath();
    if (from.isEmpty())
        return {u"the application's folder is not there"_s, {}};
    if (!QDir().mkpath(applicationsFolder))
        return {u"the applications folder cannot be made"_s, {}};
    // Resolved only after mkpath, because a folder that does not exist has no canonical path.
    const QString to = QFileInfo(applicationsFolder).canonicalFilePath() + u'/' + QFileInfo(from).fileName();
    // exists() follows links and is false for a broken one, hence the second test. Without this
    // check the rename could replace an empty folder.
    if (QFileInfo(to).exists() || QFileInfo(to).isSymLink())
        return {u"exists"_s, {}};
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {std::nullopt, to};
    // EXDEV alone means that the two places are on different file systems; any other error ends
    // the move.
    if (errno != EXDEV)
        return {systemError(), {}};
    // Another file system: a whole copy first, and the original goes only once the copy is complete.
    if (!copyTree(from, to)) {
        // A partial copy left behind would make the next attempt stop at "exists".
        QDir(to).removeRecursively();
        return {u"the application cannot be copied"_s, {}};
    }
    QDir(from).removeRecursively();
    return {std::nullopt, to};
}

// Quotes a program's path as one Exec argument: /opt/a$b gets a backslash before the dollar sign,
// and 50% becomes 50%%.
QString quotedExecArgument(const QString& program)
{
    QString quoted = u"\""_s;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        // A field code's percent sign stands for itself only when doubled.
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return quoted + u'"';
}

QString desktopEntryText(const DesktopEntry& entry)
{
    QStringList types;
    for (const QString& scheme : entry.schemes)
        types.append(u"x-scheme-handler/"_s + scheme + u';');
    // The program is quoted first and escaped as a value second, since a reader undoes the two in
    // the opposite order: the backslash that quoting puts before a dollar sign is doubled in the
    // file. The %u stays outside the quotes, where it is replaced by the opened URL.
    return u"[Desktop Entry]\n"_s
           u"Type=Application\n"_s
           u"Name="_s
        + escapedValue(entry.name) + u"\nExec="_s + escapedValue(quotedExecArgument(entry.program)) + u" %u\n"_s
        + u"Icon="_s + escapedValue(entry.icon) + u"\nTerminal=false\nCategories=Network;\n"_s
        + u"StartupWMClass=tavik-vpn\nMimeType="_s + types.join(QString()) + u'\n';
}

DesktopFolders defaultDesktopFolders()
{
    // findExecutable gives an empty path when the tool is not installed, which
    // registerDesktopEntry takes as a sign to edit the list itself.
    return {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/applications"_s,
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/mimeapps.list"_s,
        QStandardPaths::findExecutable(u"xdg-mime"_s)};
}

std::optional<QString> registerDesktopEntry(const DesktopEntry& entry, const DesktopFolders& folders)
{
    // Checked before anything is written, so a refused path leaves no entry behind.
    if (entry.program.contains(u'\n') || entry.program.contains(u'\r') || entry.program.contains(QChar(0)))
        return u"the program's path cannot be written into a desktop entry"_s;
    // The entry comes before the handlers, which refer to it by file name.
    if (!writeFile(folders.applications + u'/' + entry.fileName, desktopEntryText(entry).toUtf8()))
        return u"the desktop entry cannot be written"_s;
    if (!folders.xdgMime.isEmpty()) {
        QStringList arguments {u"default"_s, entry.fileName};
        for (const QString& scheme : entry.schemes)
            arguments.append(u"x-scheme-handler/"_s + scheme);
        QProcess tool;
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tool.start(folders.xdgMime, arguments);
        // Blocks the caller for up to 30 seconds. A tool that does not start, crashes, runs too
        // long or exits with an error leads on to the list below.
        if (tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
            return std::nullopt;
        // A tool that ran out of time is ended and waited for, so it is no longer running when the
        // list is edited here.
        if (tool.state() != QProcess::NotRunning) {
            tool.kill();
            tool.waitForFinished();
        }
    }
    QFile list(folders.mimeAppsList);
    // A list that does not exist yet counts as empty, and withHandlers then starts it with the
    // section header.
    const QString current = list.open(QIODevice::ReadOnly) ? QString::fromUtf8(list.readAll()) : QString();
    list.close();
    if (!writeFile(folders.mimeAppsList, withHandlers(current, entry.fileName, entry.schemes).toUtf8()))
        return u"the URL schemes cannot be registered"_s;
    return std::nullopt;
}

} // namespace tavik
