#pragma once

#include <QObject>
#include <QString>

// One participant's roster record, owned through QSharedPointer<StudentInfo> once handed over.
class StudentInfo : public QObject {
    Q_OBJECT
public:
    StudentInfo(QString meetingUid, QString userId, QString participantId, QString thirdPartyUid,
                QString userName, bool onStage, bool authorized, bool whiteMute, bool blackMute, bool audioOn,
                bool videoOn, bool handUp, int reward, int osType, quint64 joinTime, bool host, bool myself,
                bool sipUser);
    StudentInfo(QString thirdPartyUid, QString userName, QString avatarUrl);

    QString meetingUid;
    QString userId;
    QString participantId;
    QString thirdPartyUid;
    QString userName;
    QString avatarUrl;
    QString participantJson;
    bool onStage = false;
    bool authorized = false;
    bool whiteMute = false;
    bool blackMute = false;
    bool audioOn = false;
    bool videoOn = false;
    bool handUp = false;
    int reward = 0;
    int osType = 0;
    quint64 joinTime = 0;
    bool host = false;
    bool myself = false;
    bool sipUser = false;
    // Of an invited user: -1 not invited, 0 being called, else the call's outcome.
    int inviteStatus = -1;
};
