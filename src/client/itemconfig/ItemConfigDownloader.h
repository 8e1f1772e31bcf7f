#pragma once

// File downloads of the item configuration client (tool icons, the pre-meeting web package),
// keyed by task id. Main thread; https only; the extra CA of the trust store is honoured.

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

class QNetworkReply;

class ItemConfigDownloader : public QObject
{
    Q_OBJECT

public:
    explicit ItemConfigDownloader(QObject* parent = nullptr);

    // Saves the body at filePath (written beside it first, renamed when complete).
    void startDownload(const QString& taskId, const QString& url, const QString& filePath);
    // Saves the body in folder under the file name the server gives (Content-Disposition, else
    // the last path segment); names with folder parts are refused.
    void startDownloadSaveWithServerFileName(const QString& taskId, const QString& url, const QString& folder);

    // The bare file name of a server-given name, or empty when it is unusable.
    static QString safeFileName(const QString& name);

signals:
    void downloadFinished(QString taskId, QString filePath);
    void downloadFailed(QString taskId, QString error);

private:
    void start(const QString& taskId, const QString& url, const QString& filePath, const QString& folder);
    void onFinished(QNetworkReply* reply);

    QNetworkAccessManager manager;
};
