/*
 * Fetches files over https and reports the outcome of each task by signal, with the saved path or
 * an error text. Both public calls go through start, which attaches the task id and the
 * destination to the reply as dynamic properties. onFinished reads them back from the reply, so
 * several downloads can run side by side without a shared table. The body stays in memory until
 * the reply ends and then reaches its final name through a .part file.
 */
#include "ItemConfigDownloader.h"

#include "TrustedNetwork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

namespace {
constexpr auto kTask = "zuvTaskId";
constexpr auto kPath = "zuvFilePath";
constexpr auto kFolder = "zuvFolder";
}  // namespace

ItemConfigDownloader::ItemConfigDownloader(QObject* parent) : QObject(parent)
{
    // The manager's finished signal covers every reply it creates. Connecting single replies to
    // onFinished as well would handle a download twice.
    connect(&manager, &QNetworkAccessManager::finished, this, &ItemConfigDownloader::onFinished);
}

void ItemConfigDownloader::startDownload(const QString& taskId, const QString& url, const QString& filePath)
{
    start(taskId, url, filePath, QString());
}

void ItemConfigDownloader::startDownloadSaveWithServerFileName(const QString& taskId, const QString& url,
                                                               const QString& folder)
{
    start(taskId, url, QString(), folder);
}

// Strips outer blanks and one pair of quotes: "icon.png" in quotes becomes icon.png, while
// ../icon.png gives an empty result because of the slash. The size test keeps a lone quote
// character from counting as both the opening and the closing one.
QString ItemConfigDownloader::safeFileName(const QString& name)
{
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')) && n.size() >= 2) {
        n = n.mid(1, n.size() - 2);
    }
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..") || n.contains(QLatin1Char('/')) ||
        n.contains(QLatin1Char('\\')) || n.contains(QChar(0))) {
        return {};
    }
    return n;
}

void ItemConfigDownloader::start(const QString& taskId, const QString& url, const QString& filePath,
                                 const QString& folder)
{
    const QUrl target(url);
    if (!target.isValid() || target.scheme() != QLatin1String("https")) {
        qWarning("download %s refused: not an https address", qPrintable(taskId));
        emit downloadFailed(taskId, QStringLiteral("only https downloads are accepted"));
        return;
    }
    QNetworkRequest request(target);
    TrustedNetwork::applyTo(request);
    // Milliseconds without data moving, not a limit on the whole download. When it expires the
    // reply ends with an error and takes the failure branch of onFinished.
    request.setTransferTimeout(60000);
    QNetworkReply* reply = manager.get(request);
    reply->setProperty(kTask, taskId);
    reply->setProperty(kPath, filePath);
    reply->setProperty(kFolder, folder);
}

void ItemConfigDownloader::onFinished(QNetworkReply* reply)
{
    // Deletion waits for the event loop, so the reply stays usable for the rest of this method.
    reply->deleteLater();
    const QString taskId = reply->property(kTask).toString();
    // Without an HTTP answer the attribute is empty and the status reads 0, which is then the
    // number in the error text.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        qWarning("download %s failed, status:%d, error:%d", qPrintable(taskId), status, int(reply->error()));
        emit downloadFailed(taskId, QStringLiteral("download failed with status %1").arg(status));
        return;
    }
    QString path = reply->property(kPath).toString();
    if (path.isEmpty()) {
        QString name;
        const QString disposition = QString::fromUtf8(reply->rawHeader("Content-Disposition"));
        // For attachment; filename="tool.zip" the capture still has its quotes, which safeFileName
        // removes. The form filename*= does not match, so the last URL segment is used. A matched
        // but unusable name fails the download; it does not fall back to the URL.
        const auto m = QRegularExpression(QStringLiteral("filename\\s*=\\s*(\"[^\"]*\"|[^;]+)")).match(disposition);
        name = m.hasMatch() ? safeFileName(m.captured(1)) : safeFileName(reply->url().fileName());
        if (name.isEmpty()) {
            qWarning("download %s refused: unusable file name", qPrintable(taskId));
            emit downloadFailed(taskId, QStringLiteral("the server named no usable file"));
            return;
        }
        path = QDir(reply->property(kFolder).toString()).filePath(name);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString part = path + QStringLiteral(".part");
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(reply->readAll()) < 0 || !out.flush()) {
        out.remove();
        emit downloadFailed(taskId, QStringLiteral("cannot write the file"));
        return;
    }
    out.close();
    // QFile::rename refuses to overwrite, so a file from an earlier download has to go first.
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        emit downloadFailed(taskId, QStringLiteral("cannot write the file"));
        return;
    }
    emit downloadFinished(taskId, path);
}
