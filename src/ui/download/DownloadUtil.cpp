#include "DownloadUtil.h"

#include "HttpDownloader.h"

#include <QMutexLocker>
#include <QPointer>

DownloadUtil::DownloadUtil(QObject* parent) : QObject(parent) {}

DownloadUtil::~DownloadUtil()
{
    clear();
}

HttpDownloader* DownloadUtil::find(const QString& taskId) const
{
    for (HttpDownloader* downloader : m_downloaders) {
        if (downloader->property("taskId").toString() == taskId)
            return downloader;
    }
    return nullptr;
}

bool DownloadUtil::contains(const QString& taskId) const
{
    QMutexLocker lock(&m_mutex);
    return find(taskId) != nullptr;
}

void DownloadUtil::start(const QString& taskId, const QString& url, const QString& path, bool serverNamed)
{
    HttpDownloader* created = nullptr;
    bool alreadyFinished = false;
    {
        QMutexLocker lock(&m_mutex);
        if (HttpDownloader* existing = find(taskId)) {
            alreadyFinished = existing->status() == HttpDownloader::Finished;
        } else {
            created = new HttpDownloader(taskId);
            created->setProperty("taskId", taskId);
            m_downloaders.append(created);
            connect(created, &HttpDownloader::downloadProgressChange, this, &DownloadUtil::progressChange);
            connect(created, qOverload<QString, const QString&>(&HttpDownloader::downloadError), this,
                    &DownloadUtil::downloadError);
            connect(created, qOverload<QString, QString>(&HttpDownloader::downloadFinished), this,
                    &DownloadUtil::downloadFileFinished);
            connect(created, &HttpDownloader::downloadFailed, this,
                    [this, guard = QPointer<HttpDownloader>(created)] {
                        // Later, so the downloader is not deleted inside its own signal.
                        QMetaObject::invokeMethod(
                            this, [this, guard] { removeFailed(guard.data()); }, Qt::QueuedConnection);
                    });
        }
    }
    if (alreadyFinished) {
        emit downloadFinished(taskId, path);
        return;
    }
    if (!created)
        return;
    if (serverNamed)
        created->startDownload2(url, path, 0, -1, 0);
    else
        created->startDownload(url, path, 0, -1, 0);
}

void DownloadUtil::startDownload(QString& taskId, QString& url, QString& filePath)
{
    if (url.isEmpty() || taskId.isEmpty())
        return;
    start(taskId, url, filePath, false);
}

void DownloadUtil::startDownloadSaveWithServerFileName(QString& taskId, QString& url, QString& folder)
{
    start(taskId, url, folder, true);
}

void DownloadUtil::stopDownload(QString& taskId)
{
    QList<HttpDownloader*> matching;
    {
        QMutexLocker lock(&m_mutex);
        for (HttpDownloader* downloader : std::as_const(m_downloaders)) {
            if (downloader->property("taskId").toString() == taskId)
                matching.append(downloader);
        }
    }
    for (HttpDownloader* downloader : matching)
        downloader->stop();
}

int DownloadUtil::remove(QString& taskId)
{
    HttpDownloader* taken = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        taken = find(taskId);
        if (taken)
            m_downloaders.removeOne(taken);
    }
    if (taken) {
        taken->stop();
        delete taken;
    }
    return 0;
}

void DownloadUtil::removeFailed(HttpDownloader* downloader)
{
    if (!downloader)
        return;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_downloaders.removeOne(downloader))
            return;
    }
    const QString taskId = downloader->property("taskId").toString();
    downloader->disconnect(this);
    delete downloader;
    emit downloadFailed(taskId);
}

void DownloadUtil::clear()
{
    QList<HttpDownloader*> all;
    {
        QMutexLocker lock(&m_mutex);
        all.swap(m_downloaders);
    }
    for (HttpDownloader* downloader : all) {
        downloader->stop();
        delete downloader;
    }
}

void DownloadUtil::downloadFileFinished(QString taskId, QString path)
{
    emit downloadFinished(taskId, path);
    auto* downloader = qobject_cast<HttpDownloader*>(sender());
    if (!downloader) {
        remove(taskId);
        return;
    }
    // Later: the downloader's reply is still delivering its finished notification.
    QMetaObject::invokeMethod(
        this,
        [this, guard = QPointer<HttpDownloader>(downloader)] {
            if (!guard)
                return;
            {
                QMutexLocker lock(&m_mutex);
                if (!m_downloaders.removeOne(guard.data()))
                    return;
            }
            guard->stop();
            delete guard.data();
        },
        Qt::QueuedConnection);
}
