#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QSaveFile;

// Downloads one address into one file, either to a fixed path or into a folder under the name the
// server announces. The data goes into a temporary file beside the target, which replaces the target
// only when the transfer completed, so a failed or stopped download never damages a good file.
// Main thread (Qt event loop); nothing blocks.
class HttpDownloader : public QObject {
    Q_OBJECT
public:
    enum Status { Idle = 0, Downloading = 1, Finished = 2, Stopped = 3 };
    static constexpr int kMaxRedirects = 5;

    explicit HttpDownloader(const QString& taskId, QObject* parent = nullptr);
    ~HttpDownloader() override;

    void startDownload(const QString& url, const QString& path, qint64 startPos, qint64 endPos, qint64 baseSize);
    void startDownload2(const QString& url, const QString& folder, qint64 startPos, qint64 endPos, qint64 baseSize);
    int status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    // The file name a server-named download uses for a Content-Disposition value and an address:
    // a bare name that cannot leave the folder, or empty.
    static QString serverFileName(const QByteArray& contentDisposition, const QUrl& address);

signals:
    void downloadFinished(QString taskId, QString path);
    void downloadError(QString taskId, const QString& message);
    void downloadProgressChange(QString taskId, qint64 received, qint64 total);
    // The transfer failed or could not start; the downloader will deliver nothing more.
    void downloadFailed(QString taskId);

public slots:
    void stop();
    void restart();
    void downloadFinished();
    void downloadReadyRead();
    void downloadError(QNetworkReply::NetworkError code);
    void downloadProgress(qint64 received, qint64 total);

private:
    bool beginStart(const char* name, const QString& url, const QString& path, qint64 a, qint64 b, qint64 c);
    bool openTarget(const QString& fileName);
    // Opens the server-named file in the folder; reports and returns false when it cannot be opened.
    bool openNamedTarget(const QString& name);
    void sendRequest(const QUrl& url);
    void releaseReply();
    void fail(const QString& message);

    QString m_taskId;
    QString m_address;
    QString m_path;
    qint64 m_startPos = 0;
    qint64 m_endPos = 0;
    qint64 m_baseSize = 0;
    std::unique_ptr<QSaveFile> m_file;
    QString m_fileName; // the target the temporary file replaces
    // Gone with the application if we outlive it (the download utility lives until the process
    // ends), taking the reply along: a download still out at the end must not go on after it.
    QPointer<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
    int m_status = Idle;
    QString m_errorText;
    int m_redirects = 0;
    bool m_stopping = false;
};
