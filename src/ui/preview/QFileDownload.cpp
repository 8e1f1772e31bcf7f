/*
 * Fetches an address over the network, adds the body to a file and reports the outcome in one
 * signal that carries the id and path given at the start. The object holds one id and one path, so
 * a download has to finish before the next one starts.
 */
#include "QFileDownload.h"

#include "TrustedNetwork.h"

#include <QFile>
#include <QNetworkReply>

QFileDownload::QFileDownload(QObject* parent) : QObject(parent)
{
    connect(&m_manager, &QNetworkAccessManager::finished, this, &QFileDownload::replyFinished);
}

void QFileDownload::startDownload(const QString& id, const QString& filePath, const QString& url)
{
    m_id = id;
    m_filePath = filePath;
    QNetworkRequest request{QUrl(url)};
    TrustedNetwork::applyTo(request);
    m_manager.get(request);
}

void QFileDownload::replyFinished(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        emit downloadFinished(false, m_id, m_filePath);
        // Deleted later, since the manager is still emitting its signal with this reply.
        reply->deleteLater();
        return;
    }
    const QByteArray body = reply->readAll();
    QFile file(m_filePath);
    // A file that cannot be opened or takes only part of the body is no finished download.
    const bool written = file.open(QIODevice::Append) && file.write(body) == body.size() && file.flush();
    file.close();
    emit downloadFinished(written, m_id, m_filePath);
    reply->deleteLater();
}
