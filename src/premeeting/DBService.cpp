/*
 * Forwards the Qt side's recording calls to DBManager, turning ids from decimal text into numbers
 * and back. addRecord remembers the new id in currentRecordId, which is how a later updateDuration
 * finds its row. Deletion depends on order: the path is read first, then the row goes, and the
 * files are removed last, judged against the recordings still listed.
 */
#include "DBService.h"

#include "DBManager.h"
#include "RecordingRemoval.h"
#include "platform/system/PathForms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

QJsonArray RecordDBEntity::ConvertToJson(const QList<std::shared_ptr<RecordDBEntity>>& records)
{
    QJsonArray array;
    for (const auto& r : records) {
        // Null entries are skipped, so the array can be shorter than the list.
        if (!r)
            continue;
        QJsonObject o;
        o.insert(QStringLiteral("conference_id"), r->conferenceId);
        o.insert(QStringLiteral("name"), r->conferenceName);
        o.insert(QStringLiteral("file_name"), r->fileName);
        o.insert(QStringLiteral("begin_time"), r->beginTime);
        o.insert(QStringLiteral("duration"), QString::number(r->duration));
        // Starts as the number 0 and is replaced by a text such as "1048576" once the file is
        // found on disk, so a reader can meet either type.
        o.insert(QStringLiteral("file_size"), 0);
        o.insert(QStringLiteral("url"), r->fullPath);
        o.insert(QStringLiteral("file_id"), r->fileId);
        const QFileInfo info(r->fullPath);
        if (!r->fullPath.isEmpty() && info.exists())
            o.insert(QStringLiteral("file_size"), QString::number(info.size()));
        array.append(o);
    }
    return array;
}

DBService* DBService::GetInstance()
{
    static DBService* instance = new DBService();
    return instance;
}

bool DBService::init(QString, QString)
{
    return true;
}

void DBService::uninit() {}

bool DBService::addRecord(RecordDBEntity& record)
{
    const qint64 id = DBManager::shareInstance()->insertRecord(record.conferenceId, record.conferenceName,
                                                               record.fileName, record.beginTime, record.duration,
                                                               record.fullPath, record.sceneId);
    // Set before the check: a failed insert leaves -1 here, so the next updateDuration returns
    // false instead of changing the record before it.
    currentRecordId = id;
    if (id < 0)
        return false;
    record.fileId = QString::number(id);
    return true;
}

bool DBService::updateDuration(int seconds)
{
    if (currentRecordId < 0)
        return false;
    // Widened with its sign: -1 is stored as the all-ones pattern.
    return DBManager::shareInstance()->updateDuration(currentRecordId,
                                                      static_cast<quint64>(static_cast<qint64>(seconds)));
}

bool DBService::updateDurationOf(const QString& fileId, int seconds)
{
    // toLongLong gives 0 for a text that is no number; the flag tells that apart from a real "0".
    bool ok = false;
    const qint64 id = fileId.toLongLong(&ok);
    if (!ok || id < 0) return false;
    return DBManager::shareInstance()->updateDuration(id, static_cast<quint64>(static_cast<qint64>(seconds)));
}

bool DBService::p_updateDBVersion0to1()
{
    return true;
}

QList<std::shared_ptr<RecordDBEntity>> DBService::getRecordList(int, int)
{
    return {};
}

int DBService::getRecordCount()
{
    return DBManager::shareInstance()->getRecordCount();
}

QString DBService::getFilePathByID(QString id)
{
    return DBManager::shareInstance()->getRecordingPathByRecordId(id.toULongLong());
}

bool DBService::isRecordExist(QString id)
{
    // Judged by the stored path, so a row whose path is empty counts as absent.
    return !getFilePathByID(id).isEmpty();
}

QString DBService::getRecordingFilePath(QString conferenceId)
{
    return DBManager::shareInstance()->getRecordingPathByConferenceId(conferenceId, QString());
}

bool DBService::deleteRecord(QString id)
{
    // Read while the row still exists, since the row is what leads from the id to the files.
    const QString path = getFilePathByID(id);
    qInfo("deleteRecord, path: %s.", qUtf8Printable(path));
    RecordingRemoval removal(path, RecordingRemoval::roots());
    if (removal.converting()) {
        qInfo("deleteRecord: %s is being converted; nothing deleted.", qUtf8Printable(path));
        return false;
    }
    DBManager* db = DBManager::shareInstance();
    if (!db->deleteRecordByRecordId(id.toULongLong())) return false;
    // The remaining paths are fetched after the row is gone, so this recording no longer counts as
    // listed unless another row names the same path.
    if (removal.folder().isEmpty())
        qInfo("Failed to delete record file(%s).", qUtf8Printable(path));
    else
        removal.remove(db->recordingPaths());
    return true;
}

bool DBService::DeleteRecordFile(const QString& path)
{
    const bool ok = !path.isEmpty() && QFile::remove(path);
    if (!ok)
        qInfo("Failed to delete record file(%s).", qUtf8Printable(path));
    return ok;
}

void DBService::ClearRecordFiles(const QString& path)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    const QString canonical = folder.canonicalPath();
    bool known = false;
    if (!canonical.isEmpty()) {
        for (const QString& recording : DBManager::shareInstance()->recordingPaths()) {
            // Canonical forms are compared, so a folder reached through a link still matches its
            // real location. A folder that does not exist has an empty canonical path and never
            // becomes known.
            const QString recordingFolder = QFileInfo(recording).absoluteDir().canonicalPath();
            if (!recording.isEmpty() && recordingFolder == canonical) {
                known = true;
                break;
            }
        }
    }
    // The parent of an arbitrary path may be the home folder or "/": only a listed recording's
    // own folder is ever emptied.
    if (!known || canonical == QDir::rootPath() || canonical == zuv::platform::resolvedPath(QDir::homePath())) {
        qWarning("ClearRecordFiles(%s) refused: not a recording folder.", qUtf8Printable(path));
        return;
    }
    const QFileInfoList entries = folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (entries.isEmpty()) {
        qInfo("ClearRecordFiles(%s) is empty.", qUtf8Printable(path));
        return;
    }
    for (const QFileInfo& entry : entries) {
        // isDir() follows links, so links are tested first: a link to a folder is removed itself
        // and the folder it points to keeps its content.
        if (entry.isSymLink() || !entry.isDir())
            QFile::remove(entry.absoluteFilePath());
        else
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
    // rmdir takes only an empty folder, so hidden entries, which the listing leaves out, or
    // entries that could not be removed keep it in place.
    QDir().rmdir(canonical);
}
