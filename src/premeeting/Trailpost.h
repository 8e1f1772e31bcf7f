#pragma once

#include <QObject>
#include <QString>

class QNetworkReply;

// Asks the log-command service for a log-upload command after each sign-in and starts the
// log-upload program for it. Main thread; one instance per process.
class Trailpost : public QObject
{
    Q_OBJECT

public:
    static Trailpost* getInstance();

    void startUploadLog(QString logUrl, QString token, QString fileUrl);

    // The log-upload program's arguments for a command (14 entries, fixed order).
    static QStringList uploadArguments(qint64 createTimeMs, const QString& serialNumber, const QString& token,
                                       const QString& logUrl, const QString& fileUrl, const QString& productName);
    // Whether the command's serial number may become the helper's argument value: empty, or letters,
    // digits, "-", "_" and "." not beginning with "-" (the rule of the meeting's own launch of it).
    static bool isPlainSerialNumber(const QString& serial);
    // The installed log-upload program; empty when it is not installed.
    static QString programPath();

public slots:
    void OnGetLogUploadCommandCompletely(QNetworkReply* reply);

private:
    Trailpost();

    QString logUrl;
    QString fileUrl;
    QString token;
};
