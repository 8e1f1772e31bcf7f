/*
 * Hands the recording service's rows to DBService: a negative length is stored as 0, and the
 * caller gets the new row's id as text, or an empty string when the insert failed, for use in
 * setDuration.
 */
#include "DBRecordStore.h"

#include "DBService.h"
#include "RecordDBEntity.h"

QString DBRecordStore::addRow(const RecordRow& row)
{
    RecordDBEntity entity;
    entity.conferenceId = row.conferenceId;
    entity.conferenceName = row.conferenceName;
    entity.fileName = row.fileName;
    entity.beginTime = row.beginTime;
    entity.duration = row.seconds > 0 ? static_cast<quint64>(row.seconds) : 0;
    entity.fullPath = row.fullPath;
    entity.sceneId = row.sceneId;
    return DBService::GetInstance()->addRecord(entity) ? entity.fileId : QString();
}

void DBRecordStore::setDuration(const QString& id, int seconds) { DBService::GetInstance()->updateDurationOf(id, seconds); }

void DBRecordStore::install()
{
    static DBRecordStore store;
    RecordStore::install(&store);
}
