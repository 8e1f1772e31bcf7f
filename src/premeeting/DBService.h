#pragma once

#include "RecordDBEntity.h"

#include <QObject>

// The Qt side's access to the local recordings store. Main thread; every call waits for the
// store's own queue.
class DBService : public QObject
{
    Q_OBJECT

public:
    static DBService* GetInstance();

    bool init(QString, QString);
    void uninit();
    // Stores the record; on success record.fileId holds its id, and later updateDuration calls
    // go to this record.
    bool addRecord(RecordDBEntity& record);
    // Sets the duration of the record added last by addRecord (not whichever row is newest).
    bool updateDuration(int seconds);
    // Sets the duration of the record with that id (RecordDBEntity::fileId after addRecord).
    bool updateDurationOf(const QString& fileId, int seconds);
    bool p_updateDBVersion0to1();
    QList<std::shared_ptr<RecordDBEntity>> getRecordList(int, int);
    int getRecordCount();
    QString getFilePathByID(QString id);
    bool isRecordExist(QString id);
    QString getRecordingFilePath(QString conferenceId);
    bool deleteRecord(QString id);
    bool DeleteRecordFile(const QString& path);
    // Empties and removes the recording folder that holds path, only when the store lists a
    // recording in exactly that folder.
    void ClearRecordFiles(const QString& path);

private:
    DBService() = default;

    qint64 currentRecordId = -1;
};
