#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

class HttpDownloader;

// Download facade keyed by task id: one downloader per task, signals relayed under the task id, a
// task forgotten once it finished or failed (so the same id can be started again). Main thread.
// Signals are emitted outside the lock, so receivers may call back into the facade.
class DownloadUtil : public QObject {
    Q_OBJECT
public:
    explicit DownloadUtil(QObject* parent = nullptr);
    ~DownloadUtil() override;

    void startDownload(QString& taskId, QString& url, QString& filePath);
    void startDownloadSaveWithServerFileName(QString& taskId, QString& url, QString& folder);
    void stopDownload(QString& taskId);
    int remove(QString& taskId);
    void clear();
    bool contains(const QString& taskId) const;

signals:
    void progressChange(QString taskId, qint64 received, qint64 total);
    void downloadFinished(QString taskId, QString path);
    void downloadError(QString taskId, const QString& message);
    // The task's transfer failed or could not start and is forgotten: nothing more comes of it.
    void downloadFailed(QString taskId);

public slots:
    void downloadFileFinished(QString taskId, QString path);

private:
    void start(const QString& taskId, const QString& url, const QString& path, bool serverNamed);
    HttpDownloader* find(const QString& taskId) const;
    void removeFailed(HttpDownloader* downloader);

    mutable QMutex m_mutex;
    QList<HttpDownloader*> m_downloaders;
};
