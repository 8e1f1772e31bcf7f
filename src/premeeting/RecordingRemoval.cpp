#include "RecordingRemoval.h"

#include "LocalRecordService.h"
#include "MacHelper.h"
#include "RecordingConversion.h"
#include "ZuvUtil.h"
#include "platform/system/PathForms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

QString folderOf(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absolutePath());
}

// Removes what the folder holds, links as links, except the file `kept`.
void removeAllBut(const QString& folder, const QString& kept)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (path == kept) continue;
        if (!entry.isDir() || entry.isSymLink())
            QFile::remove(path);
        else if (!kept.isEmpty() && kept.startsWith(path + QLatin1Char('/')))
            removeAllBut(path, kept);
        else
            QDir(path).removeRecursively();
    }
}

}  // namespace

RecordingRemoval::RecordingRemoval(const QString& path, const QStringList& roots) : m_path(path)
{
    if (path.isEmpty()) return;
    const QString folder = folderOf(path);
    const QFileInfo info(folder);
    // A link in the recording's place could lead anywhere.
    if (info.isSymLink()) return;
    const QString parent = QFileInfo(folder).path();
    for (const QString& root : roots) {
        if (!zuv::platform::isSamePath(root, parent)) continue;
        m_folder = folder;
        break;
    }
    if (m_folder.isEmpty() || !RecordingConversion::hasTemporaryFiles(m_folder)) return;
    m_lock = std::make_unique<QLockFile>(RecordingConversion::lockPath(m_folder));
    // A lock whose holder died is taken over at once.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0) && m_lock->error() == QLockFile::LockFailedError) m_converting = true;
}

QStringList RecordingRemoval::roots()
{
    QStringList out{util::recordSavedPath(MacHelper::getExecutableName())};
    const QSettings chosen(util::meetingConfigFile(MacHelper::getExecutableName()), QSettings::IniFormat);
    const QString last = chosen.value(QStringLiteral("Record/RecordPath")).toString();
    if (!last.isEmpty()) out << last;
    return out;
}

bool RecordingRemoval::remove(const QStringList& listed)
{
    if (m_folder.isEmpty() || m_converting) return false;
    bool shared = false;
    // The list may name a recording by another form of its path (a link in the data folder's).
    for (const QString& other : listed) {
        if (other.isEmpty() || zuv::platform::isSamePath(other, m_path)) continue;
        if (zuv::platform::isSamePath(folderOf(other), m_folder)) shared = true;
    }
    if (shared) {
        // The folder's other recordings keep their files and the temporary files they share; this
        // one's segment goes from them, so no later conversion writes it again.
        const int segment = RecordingConversion::segmentOf(m_path);
        if (segment >= 0 && RecordingConversion::hasTemporaryFiles(m_folder) &&
            !RecordingConversion::deleteSegment(m_folder, segment))
            qWarning("RecordingRemoval: segment %d of %s could not be set aside.", segment, qUtf8Printable(m_folder));
        const QFileInfo file(m_path);
        const QString base = QDir(m_folder).filePath(file.completeBaseName());
        for (const QString& own : {m_path, m_path + QStringLiteral(".part"), base + QStringLiteral(".mp3"),
                                   base + QStringLiteral(".mp3.part")})
            QFile::remove(own);
        return true;
    }
    LocalRecordService::forgetUnconverted(m_folder);
    // Everything but the lock first, so no conversion of it starts meanwhile; the lock last.
    removeAllBut(m_folder, m_lock ? RecordingConversion::lockPath(m_folder) : QString());
    m_lock.reset();
    const bool removed = !QFileInfo::exists(m_folder) || QDir(m_folder).removeRecursively();
    if (!removed) qWarning("RecordingRemoval: %s was not removed whole.", qUtf8Printable(m_folder));
    return removed;
}
