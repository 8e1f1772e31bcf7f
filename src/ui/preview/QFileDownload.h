#pragma once

#include <QNetworkAccessManager>
#include <QObject>

class QNetworkReply;

// Fetches one address into a file and reports the outcome. Main thread.
class QFileDownload : public QObject {
    Q_OBJECT
public:
    explicit QFileDownload(QObject* parent = nullptr);
    void startDownload(const QString& id, const QString& filePath, const QString& url);

signals:
    void downloadFinished(bool ok, QString id, QString filePath);

public slots:
    void replyFinished(QNetworkReply* reply);

private:
    QString m_id;
    QString m_filePath;
    QNetworkAccessManager m_manager;
};
