#include "HttpDownloader.h"

#include "ApplicationBound.h"
#include "TrustedNetwork.h"
#include "util/UiLog.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

HttpDownloader::HttpDownloader(const QString& taskId, QObject* parent)
    : QObject(parent), m_taskId(taskId), m_manager(new QNetworkAccessManager(this))
{
    ApplicationBound::endWithApplication(m_manager);
}

HttpDownloader::~HttpDownloader()
{
    stop();
    if (m_file)
        m_file->cancelWriting();
}

bool HttpDownloader::beginStart(const char* name, const QString& url, const QString& path, qint64 a, qint64 b,
                                qint64 c)
{
    qCInfo(lcZuvUi) << name << ",task id:" << m_taskId << ",url:" << url << ",file:" << path
                    << ",status:" << m_status;
    const QUrl parsed(url);
    if (!parsed.isValid() || url.isEmpty()) {
        qCInfo(lcZuvUi, "Invalid URL: %s", url.toUtf8().constData());
        // Nothing will come of this start: the utility forgets the task, so the same id can start
        // again with a usable address. A transfer still running is left to end by itself.
        if (m_status != Downloading)
            emit downloadFailed(m_taskId);
        return false;
    }
    if (m_status == Downloading) {
        qCInfo(lcZuvUi) << name << ",url:" << url << ",file is downloading";
        m_errorText = "is downloading a file!";
        emit downloadError(m_taskId, m_errorText);
        return false;
    }
    if (!m_manager) {
        fail("Network manager object is NULL!");
        return false;
    }
    m_address = url;
    m_path = path;
    m_startPos = a;
    m_endPos = b;
    m_baseSize = c;
    const QFileInfo info(QFileInfo(path).absoluteFilePath());
    if (!QDir(info.absolutePath()).exists()) {
        fail(QString("The path[%1] not is exist!").arg(path));
        return false;
    }
    return true;
}

void HttpDownloader::fail(const QString& message)
{
    m_errorText = message;
    emit downloadError(m_taskId, m_errorText);
    emit downloadFailed(m_taskId);
}

bool HttpDownloader::openTarget(const QString& fileName)
{
    if (m_file)
        m_file->cancelWriting();
    m_fileName = fileName;
    m_file = std::make_unique<QSaveFile>(fileName);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_file.reset();
        return false;
    }
    return true;
}

void HttpDownloader::startDownload(const QString& url, const QString& path, qint64 startPos, qint64 endPos,
                                   qint64 baseSize)
{
    if (!beginStart("startDownload", url, path, startPos, endPos, baseSize))
        return;
    if (!openTarget(QFileInfo(path).absoluteFilePath())) {
        fail(QString("The file to be saved was opened fail! File name is:%1").arg(QFileInfo(path).fileName()));
        return;
    }
    m_redirects = 0;
    sendRequest(QUrl(url));
    m_status = Downloading;
}

void HttpDownloader::startDownload2(const QString& url, const QString& folder, qint64 startPos, qint64 endPos,
                                    qint64 baseSize)
{
    if (!beginStart("startDownload2", url, folder, startPos, endPos, baseSize))
        return;
    if (m_file)
        m_file->cancelWriting();
    m_file.reset(); // opened when the first data names the file
    m_fileName.clear();
    m_redirects = 0;
    sendRequest(QUrl(url));
    m_status = Downloading;
}

void HttpDownloader::sendRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    TrustedNetwork::applyTo(request);
    m_reply = m_manager->get(request);
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, qOverload<>(&HttpDownloader::downloadFinished));
    connect(reply, &QIODevice::readyRead, this, &HttpDownloader::downloadReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &HttpDownloader::downloadProgress);
    connect(reply, &QNetworkReply::errorOccurred, this,
            qOverload<QNetworkReply::NetworkError>(&HttpDownloader::downloadError));
}

QString HttpDownloader::serverFileName(const QByteArray& contentDisposition, const QUrl& address)
{
    const QStringList parts = QString::fromUtf8(contentDisposition).split("filename=", Qt::KeepEmptyParts);
    QString name = parts.size() == 2 ? parts.at(1) : address.fileName(QUrl::FullyDecoded);
    // Only the last component: the file always lies directly in the folder.
    name.replace('\\', '/');
    name = name.section('/', -1);
    if (name == "." || name == "..")
        name.clear();
    return name;
}

bool HttpDownloader::openNamedTarget(const QString& name)
{
    const QString fileName =
        m_path.endsWith('/') ? QDir(m_path).absoluteFilePath(name) : QFileInfo(m_path).absoluteFilePath() + name;
    if (openTarget(QDir::cleanPath(fileName)))
        return true;
    m_errorText = QString("The file to be saved was opened fail! File name is:%1").arg(QFileInfo(m_path).fileName());
    emit downloadError(m_taskId, m_errorText);
    return false;
}

void HttpDownloader::downloadReadyRead()
{
    if (!m_reply)
        return;
    if (!m_file) {
        const QString name = serverFileName(m_reply->rawHeader("Content-Disposition"), QUrl(m_address));
        if (!name.isEmpty() && !openNamedTarget(name))
            return; // the data stays in the reply; the next arrival or the end tries again
    }
    const QByteArray data = m_reply->readAll();
    if (m_file)
        m_file->write(data);
}

void HttpDownloader::downloadProgress(qint64 received, qint64 total)
{
    emit downloadProgressChange(m_taskId, received, total);
}

void HttpDownloader::downloadError(QNetworkReply::NetworkError code)
{
    if (m_status != Downloading)
        return;
    m_errorText = QString("QNetworkReply::NetworkError :%1\n%2").arg(static_cast<int>(code)).arg(
        m_reply ? m_reply->errorString() : QString());
    qCInfo(lcZuvUi) << "downloadError" << m_errorText;
    emit downloadError(m_taskId, m_errorText);
}

void HttpDownloader::releaseReply()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->deleteLater();
        m_reply = nullptr;
    }
}

void HttpDownloader::downloadFinished()
{
    if (m_status != Downloading || !m_reply)
        return;
    QNetworkReply* reply = m_reply;
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    qCInfo(lcZuvUi) << "downloadFinished" << "url:" << reply->url() << "err:"
                    << (reply->error() == QNetworkReply::NoError ? QString() : reply->errorString())
                    << " redirection url:" << target;
    if (reply->error() != QNetworkReply::NoError) {
        // The partial data is dropped; the target keeps what it held before.
        releaseReply();
        if (m_file)
            m_file->cancelWriting();
        m_file.reset();
        m_status = Stopped;
        if (!m_stopping)
            emit downloadFailed(m_taskId);
        return;
    }
    if (target.isEmpty()) {
        if (!m_file) {
            // A server-named download whose file was never opened: an empty body, a name that did not
            // open before, or no usable name at all, which must not end as a finished download.
            const QString name = serverFileName(reply->rawHeader("Content-Disposition"), QUrl(m_address));
            if (name.isEmpty() || !openNamedTarget(name)) {
                releaseReply();
                m_status = Stopped;
                if (name.isEmpty())
                    fail(QString("The file to be saved was opened fail! File name is:%1")
                             .arg(QFileInfo(m_path).fileName()));
                else
                    emit downloadFailed(m_taskId);
                return;
            }
            m_file->write(reply->readAll());
        }
        if (m_file && m_file->isOpen()) {
            if (!m_file->commit()) {
                releaseReply();
                m_file.reset();
                m_status = Stopped;
                fail(QString("The file to be saved was opened fail! File name is:%1")
                         .arg(QFileInfo(m_fileName).fileName()));
                return;
            }
        }
        m_file.reset();
        releaseReply();
        m_status = Finished;
        const QString path = m_path;
        emit downloadFinished(m_taskId, path); // the receiver may delete this object
        return;
    }
    const QUrl resolved = reply->url().resolved(target);
    releaseReply();
    const bool webScheme = resolved.scheme() == "http" || resolved.scheme() == "https";
    if (resolved.isEmpty() || !webScheme || ++m_redirects > kMaxRedirects) {
        if (m_file)
            m_file->cancelWriting();
        m_file.reset();
        m_status = Stopped;
        fail(QString("QNetworkReply::NetworkError :%1\n%2")
                 .arg(static_cast<int>(QNetworkReply::TooManyRedirectsError))
                 .arg("redirect refused: " + resolved.toString()));
        return;
    }
    if (!m_fileName.isEmpty() && !openTarget(m_fileName)) {
        m_status = Stopped;
        fail(QString("The file to be saved was opened fail! File name is:%1").arg(QFileInfo(m_fileName).fileName()));
        return;
    }
    sendRequest(resolved);
}

void HttpDownloader::stop()
{
    if (m_status != Downloading) {
        m_errorText = "is not downloading";
        emit downloadError(m_taskId, m_errorText);
        return;
    }
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
    if (m_reply) {
        // The abort reports the cancellation through the error and finished slots.
        m_stopping = true;
        m_reply->abort();
        m_stopping = false;
        releaseReply();
    }
    m_status = Stopped;
}

void HttpDownloader::restart()
{
    if (m_status != Stopped) {
        m_errorText = "is not stoped!";
        emit downloadError(m_taskId, m_errorText);
        return;
    }
    startDownload(m_address, m_path, m_startPos, m_endPos, m_baseSize);
}
