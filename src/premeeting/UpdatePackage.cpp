/*
 * Downloads an update package, checks it against the size and SHA-256 the feed states, and hands
 * it to an installer. fetch() streams the body into a ".part" file while onData() hashes it, and
 * onFinished() renames it to its final name only when everything agrees. Each fetch that is
 * neither replaced nor a repeat of the running one ends in ready or failed, the latter through
 * finish(). A non-null reply means a transfer is running, with part and hash belonging to it.
 * handOver() checks the file on disk again before passing it on.
 */
#include "UpdatePackage.h"

#include "ApplicationBound.h"
#include "TrustedNetwork.h"
#include "platform/system/FileManager.h"
#include "ZUVHttpRequest.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace {

bool isDigest(const QString& hex)
{
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{64}$"));
    return re.match(hex).hasMatch();
}

} // namespace

UpdatePackage::UpdatePackage(QObject* parent)
    : QObject(parent), network(new QNetworkAccessManager(this))
{
    ApplicationBound::endWithApplication(network);
}

UpdatePackage::~UpdatePackage()
{
    if (reply) {
        // Disconnected first, because abort() emits finished, which would run onFinished() and
        // emit failed from an object being destroyed.
        reply->disconnect(this);
        reply->abort();
    }
    if (part)
        part->remove();
}

QString UpdatePackage::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/updates");
}

QString UpdatePackage::fileNameFor(const UpdateFeed::Item& item)
{
    // The name comes from the feed: only a plain file name may become part of our path.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+~-]{0,127}$"));
    const QString name = QUrl(item.packageUrl).fileName();
    // Allows at most 128 characters, so "/dl/App-5.2.pkg" gives "App-5.2.pkg". Names ending in
    // ".part" are refused because that suffix marks unfinished downloads. Anything else shares the
    // fixed name below, and matches() tells whether a kept file is the wanted one.
    if (plain.match(name).hasMatch() && !name.endsWith(QLatin1String(".part")))
        return name;
    return QStringLiteral("ZUVMeeting-update.pkg");
}

bool UpdatePackage::matches(const QString& path, qint64 length, const QString& sha256)
{
    QFile file(path);
    // The cheap tests come first, so a file of the wrong size is never read through. The digest
    // must be lower-case hex, since it is compared as text with toHex(), which gives lower case.
    if (length < 0 || !isDigest(sha256) || !file.open(QIODevice::ReadOnly) || file.size() != length)
        return false;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!digest.addData(&file))
        return false;
    return QString::fromLatin1(digest.result().toHex()) == sha256;
}

void UpdatePackage::fetch(const UpdateFeed::Item& item, const QString& folder)
{
    const QUrl url(item.packageUrl);
    if (reply) {
        // Asking again for the package under way lets the transfer go on; any other item replaces
        // it, and no failed is emitted for the one dropped.
        if (item.packageUrl == current.packageUrl && item.sha256 == current.sha256)
            return;
        reply->disconnect(this);
        reply->abort();
        reply = nullptr;
        part->remove();
    }
    // Set before the checks below, as finish() emits current. From here on ready or failed may be
    // emitted before fetch() returns.
    current = item;
    received = 0;
    tooLong = false;
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        finish(QStringLiteral("the feed names no package address"), false);
        return;
    }
    if (item.length <= 0 || item.length > kMaxLength || !isDigest(item.sha256)) {
        finish(QStringLiteral("the feed states no usable size and SHA-256 for the package"), false);
        return;
    }
    if (!QDir().mkpath(folder)) {
        finish(QStringLiteral("cannot make the folder %1").arg(folder), false);
        return;
    }
    target = QDir(folder).filePath(fileNameFor(item));
    // A package kept from an earlier fetch is used without a download, but only after its size and
    // digest are checked anew.
    if (matches(target, item.length, item.sha256)) {
        qInfo().noquote() << "update package already kept:" << target;
        emit ready(current, target);
        return;
    }
    part = std::make_unique<QFile>(target + QStringLiteral(".part"));
    if (!part->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString reason = QStringLiteral("cannot write %1: %2").arg(part->fileName(), part->errorString());
        part.reset();
        finish(reason, false);
        return;
    }
    hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);

    QNetworkRequest request(url);
    TrustedNetwork::applyTo(request);
    request.setTransferTimeout(30000);
    qInfo().noquote() << "in:" << item.version << "url:" << loggableAddress(url);
    reply = network->get(request);
    connect(reply, &QNetworkReply::readyRead, this, &UpdatePackage::onData);
    connect(reply, &QNetworkReply::finished, this, &UpdatePackage::onFinished);
}

void UpdatePackage::onData()
{
    const QByteArray chunk = reply->readAll();
    // Never more than the feed states: a longer body is not the package, whatever it holds.
    if (received + chunk.size() > current.length) {
        tooLong = true;
        // abort() emits finished and so may run onFinished(), which clears reply, before it
        // returns; hence nothing after it may use reply.
        reply->abort();
        return;
    }
    received += chunk.size();
    hash->addData(chunk);
    if (part->write(chunk) != chunk.size()) {
        reply->abort();
        return;
    }
    emit progress(received, current.length);
}

void UpdatePackage::onFinished()
{
    // Takes in what arrived after the last readyRead, or the tail would be missing from the file
    // and the hash.
    if (!tooLong && reply->bytesAvailable() > 0)
        onData();
    QNetworkReply* done = reply;
    reply = nullptr;
    done->deleteLater();
    // Read before close(), which can reset the file's error state.
    const bool wrote = part->error() == QFileDevice::NoError;
    part->close();
    // The order of these tests picks the reason. Both an overlong body and a failed write abort
    // the reply, which then carries an error of its own, so they must be tested before
    // done->error(). The refused flag is true only where the bytes received disagree with the
    // feed.
    if (tooLong) {
        finish(QStringLiteral("the server sent more than the %1 bytes the feed states").arg(current.length), true);
    } else if (!wrote) {
        finish(QStringLiteral("cannot write %1: %2").arg(part->fileName(), part->errorString()), false);
    } else if (done->error() != QNetworkReply::NoError) {
        // A transfer cut short is tried again at the next check.
        finish(QStringLiteral("download failed: %1").arg(done->errorString()), false);
    } else if (received != current.length) {
        finish(QStringLiteral("truncated: %1 of the %2 bytes the feed states").arg(received).arg(current.length), true);
    } else if (QString::fromLatin1(hash->result().toHex()) != current.sha256) {
        finish(QStringLiteral("the SHA-256 is not the one the feed states"), true);
    } else {
        // QFile::rename() does not overwrite, so an older file of that name has to go first.
        QFile::remove(target);
        if (!part->rename(target)) {
            finish(QStringLiteral("cannot keep %1: %2").arg(target, part->errorString()), false);
            return;
        }
        // After the rename, part names the final file. It must be dropped here and not through
        // finish(), which would delete the package, as would the destructor if part were still
        // set.
        part.reset();
        hash.reset();
        qInfo().noquote() << "in:" << current.version << "checked:" << target;
        emit ready(current, target);
    }
}

void UpdatePackage::finish(const QString& reason, bool refused)
{
    // Removes the partial file before failed is emitted, so a listener that calls fetch() at once
    // starts clean.
    if (part) {
        part->remove();
        part.reset();
    }
    hash.reset();
    qWarning().noquote() << "update package" << (refused ? "refused:" : "not fetched:") << reason;
    emit failed(current, reason, refused);
}

bool UpdatePackage::handOver(const QString& path, const UpdateFeed::Item& item)
{
    // The file lay in the user's folder since it was fetched: what is handed over is checked now.
    if (!matches(path, item.length, item.sha256)) {
        qWarning().noquote() << "update package changed since it was checked, not handed over:" << path;
        return false;
    }
    const QString installer = qEnvironmentVariable("ZUV_UPDATE_INSTALLER");
    // When the variable is set, the desktop is not tried, even if the program fails to start. True
    // means the installer was started, not that the update was installed.
    if (!installer.isEmpty()) {
        const bool started = QProcess::startDetached(installer, {path});
        qInfo().noquote() << "update handed to" << installer << (started ? "" : "(not started)");
        return started;
    }
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    if (zuv::platform::desktopHasDefaultApplication(type) && QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        qInfo().noquote() << "update handed to the desktop's installer:" << path;
        return true;
    }
    // With no application for the package type, or when opening it fails, showing its folder still
    // counts as handed over.
    const QString folder = QFileInfo(path).absolutePath();
    if (zuv::platform::desktopHasFileManager() && QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        qInfo().noquote() << "update package shown in its folder:" << folder;
        return true;
    }
    qWarning().noquote() << "no installer took the update package:" << path;
    return false;
}
