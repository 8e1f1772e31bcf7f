#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

#include <memory>

// One local recording as the Qt side sees it.
struct RecordDBEntity
{
    QString conferenceId;
    QString conferenceName;
    QString fileName;
    QString beginTime;
    quint64 duration = 0;
    QString fullPath;
    QString fileId;
    QString sceneId;

    static QJsonArray ConvertToJson(const QList<std::shared_ptr<RecordDBEntity>>& records);
};
