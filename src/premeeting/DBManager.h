#pragma once

#include <QJsonArray>
#include <QString>
#include <QVariantList>
#include <QStringList>

#include <memory>

namespace zuv::platform {
class SerialQueue;
}

// The per-user store of local recordings: "<DB folder>/<user id>/ZUVMeeting.db", table
// "LOCALRECORD", schema version 2 in the database's user_version. Callers use it from the main
// thread; every statement runs synchronously on the store's own serial queue, which owns the
// SQLite connection.
class DBManager
{
public:
    static constexpr int kTargetVersion = 2;

    static DBManager* shareInstance();

    // Opens (creating the user folder when needed) and migrates the user's file. A user id that
    // could leave the DB folder (separators, "..", empty) is refused.
    bool initWithDBFolder(const QString& dbFolder, const QString& uid);
    void uninit();
    bool isInitialized() const { return initialized; }

    // The new record's id, or -1 when nothing was stored.
    qint64 insertRecord(const QString& conferenceId, const QString& conferenceName, const QString& fileName,
                        const QString& beginTime, quint64 duration, const QString& fullPath,
                        const QString& sceneId);
    // Sets the duration of that record; false when the store is closed or no such row exists.
    bool updateDuration(qint64 recordId, quint64 duration);
    int getRecordCount();
    // Newest first; a negative count lists everything from the offset.
    QJsonArray getRecordingList(int offset, int count);
    QString getRecordingPathByRecordId(quint64 recordId);
    QString getRecordingPathByConferenceId(const QString& conferenceId, const QString& sceneId);
    // True only when a row was deleted.
    bool deleteRecordByRecordId(quint64 recordId);
    // idText: decimal record id; a text that is no number matches nothing. True when a row changed.
    bool changeRecordName(const QString& idText, const QString& name);
    // Every stored recording path (for deciding which files page commands may touch).
    QStringList recordingPaths();

    // The user's database file, empty while closed.
    QString databasePath() const { return filePath; }

    static bool isSafeUserId(const QString& uid);

private:
    DBManager();
    ~DBManager();

    bool runSync(const std::function<void()>& task);
    // Runs one update or delete on the queue; true when it changed a row.
    bool changeRows(const char* what, const QString& sql, const QVariantList& values);
    bool migrateStep(int from);

    bool initialized = false;
    std::unique_ptr<zuv::platform::SerialQueue> dbqueue;
    QString connectionName;
    QString filePath;
};
