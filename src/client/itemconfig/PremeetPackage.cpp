/*
 * Unpacks the pre-meeting web package and swaps it into its version folder. installPremeetPackage
 * gives unzipFile a staging folder inside webres, checks the result for index.html and only then
 * moves folders by rename. unzipFile stops at the first bad entry and leaves what it has written
 * so far, so its caller must clear the folder. The archive is kept when unpacking fails.
 */
#include "PremeetPackage.h"

#include "platform/system/PathForms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

namespace {

// absoluteFilePath joins a relative path to the folder and returns an absolute one unchanged, so
// both kinds are compared with the folder as full paths.
bool insideFolder(const QString& folder, const QString& path)
{
    return zuv::platform::isInsideFolder(QDir(folder).absoluteFilePath(path), folder);
}

}  // namespace

bool unzipFile(const QString& zipPath, const QString& destDir)
{
    QDir dest(destDir);
    if (dest.exists() && !dest.removeRecursively()) {
        qInfo("Failed to remove directory: %s", qPrintable(destDir));
    }
    QDir().mkpath(destDir);

    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip)) {
        qInfo("Failed to open zip file for extraction");
        return false;
    }
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            qInfo("Failed to get current file info");
            return false;
        }
        const QString name = info.name;
        // One refused entry ends the whole unpack. Names such as /etc/x or a\b fail on their
        // characters alone; the rest are judged by where they would land.
        if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
            !insideFolder(destDir, name)) {
            qWarning("zip entry outside the destination refused: %s", qPrintable(name));
            return false;
        }
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly)) {
            qInfo("Failed to open file for reading");
            return false;
        }
        const QString out = QDir(destDir).absoluteFilePath(name);
        // Zip archives mark a folder entry with a trailing slash; it has no content to write.
        if (name.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(out);
        } else {
            // An archive need not list a folder before the files in it, so the parent is made for
            // each file.
            const QString folder = QFileInfo(out).absolutePath();
            if (!QDir().mkpath(folder)) {
                qDebug("Error creating directory:%s", qPrintable(folder));
                return false;
            }
            QFile file(out);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                qInfo("Failed to open output file for writing");
                return false;
            }
            while (!entry.atEnd()) {
                const QByteArray chunk = entry.read(65536);
                // An empty chunk counts as a failure only together with a zip error; otherwise
                // nothing is written and the loop asks atEnd again.
                if (chunk.isEmpty() && entry.getZipError() != UNZ_OK) {
                    qInfo("Failed to read zip entry");
                    return false;
                }
                if (file.write(chunk) != chunk.size()) {
                    qInfo("Failed to write output file");
                    return false;
                }
            }
            file.close();
        }
        // The entry's checksum is compared on closing, so the status has to be read after close.
        // Checked earlier, damaged content would pass as good.
        entry.close();
        if (entry.getZipError() != UNZ_OK) {
            qInfo("Damaged zip entry: %s", qPrintable(name));
            return false;
        }
    }
    // The archive is closed before removal because Windows does not delete a file that is still
    // open.
    zip.close();
    QFile::remove(zipPath);
    return true;
}

bool installPremeetPackage(const QString& zipPath, const QString& webres, const QString& ver)
{
    const QString target = QDir(webres).absoluteFilePath(ver);
    // Staging shares its parent with the target, so the later rename stays on one volume and
    // copies nothing. The random part, 32 hex digits, keeps two installs from unpacking into the
    // same folder.
    const QString staging =
        QDir(webres).absoluteFilePath(QStringLiteral(".unpack-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
    if (!unzipFile(zipPath, staging)) {
        QDir(staging).removeRecursively();
        return false;
    }
    // unzipFile has already deleted the archive at this point, so another attempt needs the
    // package again.
    if (!QFileInfo::exists(staging + QStringLiteral("/index.html"))) {
        qWarning("web package %s has no index.html, not installed", qPrintable(ver));
        QDir(staging).removeRecursively();
        return false;
    }
    // Put the old copy aside first so the version folder is never half written.
    const QString aside = target + QStringLiteral(".old-") + QUuid::createUuid().toString(QUuid::Id128);
    const bool hadOld = QFileInfo::exists(target);
    if (hadOld && !QDir().rename(target, aside)) {
        QDir(staging).removeRecursively();
        return false;
    }
    // If the new folder cannot take its place, the old copy goes back under the version name
    // before staging is dropped.
    if (!QDir().rename(staging, target)) {
        if (hadOld) {
            QDir().rename(aside, target);
        }
        QDir(staging).removeRecursively();
        return false;
    }
    // The new version is already in place, so the result is true even if the old copy cannot be
    // fully deleted.
    if (hadOld) {
        QDir(aside).removeRecursively();
    }
    return true;
}
