#include "CItemConfigAPI.h"

#include "ApplicationBound.h"
#include "BundleInfo.h"
#include "CSetting.h"
#include "ItemConfigContext.h"
#include "MacHelper.h"
#include "PremeetPackage.h"
#include "TrustedNetwork.h"
#include "ZUVApp.h"
#include "ZuvUtil.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

namespace {

constexpr qint64 kFreshSeconds = 300;
constexpr auto kPremeetTask = "download_premeet_web";
constexpr auto kRequestUid = "zuvRequestUid";
constexpr auto kRequestAppId = "zuvRequestAppId";

ItemConfigContext*& contextSlot()
{
    static ItemConfigContext* context = nullptr;
    return context;
}

qint64 nowSeconds() { return util::getTickCount() / 1000; }

double versionNumber(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0.0;
}

QString webresFolder() { return MacHelper::getAppdataFolder() + QStringLiteral("/webres/"); }

}  // namespace

CItemConfigAPI::CItemConfigAPI(QObject* parent)
    : QObject(parent),
      bundleSettings(new QSettings(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/AppSettings.ini"),
                                   QSettings::IniFormat, this))
{
    connect(&downloaderUtil, &DownloadUtil::downloadFinished, this, &CItemConfigAPI::onPackageDownloaded);
    connect(&downloaderUtil, &DownloadUtil::downloadFailed, this, &CItemConfigAPI::onPackageFailed);
}

CItemConfigAPI::~CItemConfigAPI() = default;

void CItemConfigAPI::useBundleSettings(const QString& path)
{
    delete bundleSettings;
    bundleSettings = new QSettings(path, QSettings::IniFormat, this);
}

CItemConfigAPI* CItemConfigAPI::getInstance()
{
    static CItemConfigAPI instance;
    return &instance;
}

void CItemConfigAPI::setContext(ItemConfigContext* context) { contextSlot() = context; }

ItemConfigContext* CItemConfigAPI::context() { return contextSlot(); }

bool CItemConfigAPI::isSafeId(const QString& id)
{
    return !(id == QLatin1String(".") || id == QLatin1String("..") || id.contains(QLatin1Char('/')) ||
             id.contains(QLatin1Char('\\')) || id.contains(QChar(0)));
}

bool CItemConfigAPI::isVersionText(const QString& ver)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9})?$"));
    return re.match(ver).hasMatch();
}

QString CItemConfigAPI::getEnvFlag()
{
    return ZUVApp::getInstance()->isProductEnvironment() ? QString() : QStringLiteral("pre");
}

QString CItemConfigAPI::getConfigPath(QString id)
{
    if (!isSafeId(id)) {
        return {};
    }
    const QString folder = id.isEmpty() ? CSetting::GetDBPath() : CSetting::GetDBPath() + id + QLatin1Char('/');
    return QDir::cleanPath(folder + ZUVApp::getInstance()->itemConfigFileName());
}

QString CItemConfigAPI::getRecordPath(QString id)
{
    if (!isSafeId(id)) {
        return {};
    }
    const QString folder = id.isEmpty() ? CSetting::GetDBPath() : CSetting::GetDBPath() + id + QLatin1Char('/');
    return QDir::cleanPath(folder + getEnvFlag() + QStringLiteral("record.ini"));
}

QString CItemConfigAPI::getClientVersion()
{
    const QString v = bundleSettings->value(QStringLiteral("APP/CONFIG_VERSION")).toString();
    return v.isEmpty() ? QStringLiteral("1") : v;
}

QString CItemConfigAPI::getCurrentLanguage()
{
    if (ItemConfigContext* c = context()) {
        return c->currentLanguage();
    }
    return ZUVApp::getInstance()->isChinese() ? QStringLiteral("zh-CN") : QStringLiteral("en-US");
}

QString CItemConfigAPI::getProductName() { return MacHelper::getExecutableName(); }

bool CItemConfigAPI::hasCachedItemConfig(QString id)
{
    const QString path = getConfigPath(id);
    if (!path.isEmpty() && QFile::exists(path)) {
        return true;
    }
    return QFile::exists(getConfigPath(QString()));
}

QString CItemConfigAPI::getItemConfig()
{
    ItemConfigContext* c = context();
    QString path = getConfigPath(c ? c->meetingUid() : QString());
    if (path.isEmpty() || !QFile::exists(path)) {
        path = getConfigPath(QString());
    }
    QString text;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        text = QString::fromUtf8(file.readAll());
    }
    if (text.isEmpty()) {
        QFile shipped(BundleInfo::toolConfigFile());
        if (shipped.open(QIODevice::ReadOnly)) {
            text = QString::fromUtf8(shipped.readAll());
        }
    }
    return text;
}

bool CItemConfigAPI::checkIsNeedRequst(QString id, bool /*flag*/)
{
    qInfo("checkIsNeedRequst in %s", qPrintable(id));
    const QString idPath = getConfigPath(id);
    QString record = getRecordPath(QString());
    const bool idFile = !id.isEmpty() && !idPath.isEmpty() && QFile::exists(idPath);
    if (idFile) {
        record = getRecordPath(id);
    }
    bool need = true;
    if (idFile || QFile::exists(getConfigPath(QString()))) {
        QSettings settings(record, QSettings::IniFormat);
        const qulonglong t = settings.value(QStringLiteral("lastRequest/time")).toULongLong();
        const qint64 age = nowSeconds() - static_cast<qint64>(t);
        const QString v = settings.value(QStringLiteral("lastRequest/ver")).toString();
        need = !(t != 0 && age <= kFreshSeconds && v == getClientVersion());
    }
    qInfo("checkIsNeedRequst out");
    return need;
}

bool CItemConfigAPI::requestItemConfig(QString id, QString appId)
{
    qInfo("requestItemConfig in");
    if (!isSafeId(id)) {
        qWarning("requestItemConfig refused: the user id is no usable folder name");
        return false;
    }
    if (!checkIsNeedRequst(id, false)) {
        qInfo("requestItemConfig time less break!");
        return false;
    }
    requestUid = id;
    requestAppId = appId;

    // A request still out when the application ends goes with it, while the application is still
    // there, rather than finishing on the manager's thread after everything it needs has gone.
    auto* manager = new QNetworkAccessManager(QCoreApplication::instance());
    ApplicationBound::endWithApplication(manager);
    connect(manager, &QNetworkAccessManager::finished, this, &CItemConfigAPI::OnGetItemConfigCompletely);

    QString base;
    ItemConfigContext* c = context();
    if (c && c->hasMeetingInfo() && !c->serverRoute().isEmpty()) {
        base = c->serverRoute();
    } else {
        base = bundleSettings->value(QStringLiteral("APP/MEETING_SERVER")).toString();
    }
    // The id goes into the query percent-encoded: it is the user's, not ours.
    const QString path = QStringLiteral("/%1/guest/itemconfig/%2/%3?uid=%4")
                             .arg(apiVersion, QString::fromLatin1(QUrl::toPercentEncoding(getClientVersion())),
                                  QStringLiteral("mac"), QString::fromLatin1(QUrl::toPercentEncoding(id)));
    QNetworkRequest request(QUrl(base + path, QUrl::TolerantMode));
    TrustedNetwork::applyTo(request);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("mox-app-id", appId.toUtf8());
    request.setRawHeader("Accept-Language", getCurrentLanguage().toUtf8());
    // A silent server must end in the route fail-over, not in a request that never finishes.
    request.setTransferTimeout(30000);

    qInfo("networkMgr->get start");
    manager->setProxy(QNetworkProxy::NoProxy);
    QNetworkReply* reply = manager->get(request);
    reply->setProperty(kRequestUid, id);
    reply->setProperty(kRequestAppId, appId);
    qInfo("networkMgr->get end");
    qInfo("requestItemConfig out");
    return true;
}

void CItemConfigAPI::OnGetItemConfigCompletely(QNetworkReply* reply)
{
    QNetworkAccessManager* manager = reply->manager();
    // Each reply is filed under the request that asked for it, not the latest one.
    const QString uid = reply->property(kRequestUid).toString();
    const QString appId = reply->property(kRequestAppId).toString();
    const QByteArray body = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    if (reply->error() != QNetworkReply::NoError) {
        qCritical("failed to get the ItemConfig, status %d, %lld bytes", status, static_cast<long long>(body.size()));
        ItemConfigContext* c = context();
        if (!uid.isEmpty() && c && c->hasMeetingInfo() && c->switchServerRoute()) {
            requestItemConfig(uid, appId);
        } else {
            emit sigRequestItemFinish(false);
        }
    } else {
        qInfo("successful to get the ItemConfig info");
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            qCritical("failed to parse the result of get tenant info");
        } else {
            QJsonObject object = doc.object();
            const bool gray = IsGrayConfig(object);
            QByteArray text = doc.toJson(QJsonDocument::Indented);
            SaveJsonFile(uid, text, gray);
            downloadIcon(text, MacHelper::getExecutableName());
            recordUpdateTime(uid, gray);
            if (preMeetingRequest) {
                ParsePreMeetConfig(text);
            }
            emit sigRequestItemFinish(true);
        }
    }
    if (manager) {
        manager->deleteLater();
    } else {
        reply->deleteLater();
    }
}

bool CItemConfigAPI::IsGrayConfig(QJsonObject& object)
{
    if (!object.contains(QLatin1String("function_config"))) {
        return false;
    }
    const QString text = object.value(QLatin1String("function_config")).toString();
    if (text.isEmpty()) {
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return false;
    }
    return doc.object().value(QLatin1String("Gray")).toInt(0) != 0;
}

void CItemConfigAPI::SaveJsonFile(QString id, QByteArray& json, bool gray)
{
    if (!gray) {
        const QString idPath = getConfigPath(id);
        if (!id.isEmpty() && !idPath.isEmpty() && QFile::exists(idPath)) {
            QFile::remove(idPath);
        }
        id.clear();
    }
    const QString path = getConfigPath(id);
    qInfo("SaveJsonFile %s", qPrintable(path));
    if (path.isEmpty()) {
        return;
    }
    // The per-id folder may not exist yet; without it the first gray reply would be lost.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return;
    }
    file.write(json);
}

void CItemConfigAPI::recordUpdateTime(QString id, bool gray)
{
    if (!gray) {
        id.clear();
    }
    const QString path = getRecordPath(id);
    if (path.isEmpty()) {
        return;
    }
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("lastRequest/time"), QString::number(nowSeconds()));
    settings.setValue(QStringLiteral("lastRequest/ver"), getClientVersion());
    settings.sync();
}

void CItemConfigAPI::downloadIcon(QByteArray json, QString productName)
{
    QDir dir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    dir.cdUp();
    dir.mkpath(productName + QStringLiteral("/icons"));
    dir.cd(productName);
    dir.cd(QStringLiteral("icons"));
    const QString folder = QDir::cleanPath(dir.path()) + QLatin1Char('/');

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (doc.isNull()) {
        qDebug("downloadIcon %s", qPrintable(error.errorString()));
        return;
    }
    const QJsonObject root = doc.object();
    if (!root.contains(QLatin1String("plugin_config"))) {
        return;
    }
    const QString pluginText = root.value(QLatin1String("plugin_config")).toString();
    if (pluginText.isEmpty()) {
        return;
    }
    const QJsonDocument plugins = QJsonDocument::fromJson(pluginText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return;
    }
    const QString language = getCurrentLanguage();
    const QJsonArray widgets = plugins.object().value(QLatin1String("widgets")).toArray();
    for (const QJsonValue& w : widgets) {
        const QJsonObject entry = w.toObject();
        if (!entry.value(QLatin1String("enable")).toBool(false)) {
            continue;
        }
        const QString id = entry.value(QLatin1String("id")).toString();
        const QJsonObject icon = entry.value(QLatin1String("icon")).toObject();
        QString url = icon.value(language).toString();
        if (url.isEmpty()) {
            url = icon.value(QLatin1String("default")).toString();
        }
        if (url.isEmpty()) {
            const QJsonObject normal = icon.value(QLatin1String("normal")).toObject();
            url = normal.value(language).toString();
            if (url.isEmpty()) {
                url = normal.value(QLatin1String("default")).toString();
            }
        }
        if (!url.isEmpty()) {
            QString task = id;
            QString target = folder;
            downloaderUtil.startDownloadSaveWithServerFileName(task, url, target);
        }
    }
}

void CItemConfigAPI::ParsePreMeetConfig(QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (doc.isNull()) {
        qInfo("ParsePreMeetConfig %s", qPrintable(error.errorString()));
        return;
    }
    const QJsonObject root = doc.object();
    const QString fc = root.contains(QLatin1String("function_config"))
                           ? root.value(QLatin1String("function_config")).toString()
                           : QString();
    if (fc.isEmpty()) {
        return;
    }
    const QJsonDocument fdoc = QJsonDocument::fromJson(fc.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return;
    }
    const QJsonObject f = fdoc.object();
    if (f.contains(QLatin1String("if_ol_pre"))) {
        QSettings meet(MacHelper::getAppdataFolder() + QStringLiteral("/MeetSettings.ini"), QSettings::IniFormat);
        meet.setValue(QStringLiteral("premeeting/useonline"), f.value(QLatin1String("if_ol_pre")).toInt(0));
        meet.sync();
    }
    if (f.contains(QLatin1String("pre_config"))) {
        const QJsonObject pc = f.value(QLatin1String("pre_config")).toObject();
        if (pc.contains(QLatin1String("ver")) && pc.contains(QLatin1String("url"))) {
            const QJsonValue ver = pc.value(QLatin1String("ver"));
            // "ver" may come as a number or a text; both name the same version.
            const QString verText = ver.isDouble() ? QString::number(ver.toDouble()) : ver.toString();
            UpdateLocalPremeet(verText, pc.value(QLatin1String("url")).toString());
        }
    }
}

void CItemConfigAPI::UpdateLocalPremeet(QString ver, QString url)
{
    const QString webres = webresFolder();
    const double shipped =
        static_cast<double>(ZUVApp::getInstance()->getStringForKey(QStringLiteral("UPDATE/PREMEETING_VERSION")).toFloat());
    const QString index = QDir::cleanPath(webres + QStringLiteral("index.ini"));
    double local = shipped;
    QString installed;

    if (QFile::exists(index)) {
        QSettings settings(index, QSettings::IniFormat);
        installed = settings.value(QStringLiteral("version/ver")).toString();
        const QString replaced = settings.value(QStringLiteral("version/del_ver")).toString();
        // Only a version text names a folder we made; anything else is left alone.
        if (!replaced.isEmpty() && replaced != installed && isVersionText(replaced)) {
            QDir old(webres + replaced);
            if (old.exists()) {
                old.removeRecursively();
            }
        }
        local = std::max(versionNumber(installed), shipped);
    } else {
        QDir().mkpath(webres);
    }
    if (!isVersionText(ver)) {
        qWarning("UpdateLocalPremeet: version refused: %s", qPrintable(ver.left(32)));
        return;
    }
    if (versionNumber(ver) <= local) {
        return;
    }
    const QUrl address(url);
    if (!address.isValid() || address.scheme() != QLatin1String("https")) {
        qWarning("UpdateLocalPremeet: package refused, not an https address");
        return;
    }
    if (runningInstall) {
        // One package at a time: the one under way is installed under its own version, and this
        // offer is weighed again against what that leaves installed.
        if (runningInstall->ver != ver || runningInstall->url != url) {
            nextOffer = std::make_unique<Offer>(Offer{ver, url});
        }
        return;
    }
    const QString zip = QDir::cleanPath(webres + QStringLiteral("/temp.zip"));
    runningInstall = std::make_unique<PendingInstall>(PendingInstall{webres, ver, index, installed, url});
    QString task = QString::fromLatin1(kPremeetTask);
    QString target = zip;
    downloaderUtil.startDownload(task, url, target);
}

void CItemConfigAPI::onPackageFailed(const QString& taskId)
{
    if (taskId != QLatin1String(kPremeetTask) || !runningInstall || runningInstall->installing) {
        return;
    }
    takeNextOffer();
}

void CItemConfigAPI::takeNextOffer()
{
    runningInstall.reset();
    if (const std::unique_ptr<Offer> next = std::move(nextOffer)) {
        UpdateLocalPremeet(next->ver, next->url);
    }
}

void CItemConfigAPI::onPackageDownloaded(const QString& taskId, const QString& filePath)
{
    if (taskId != QLatin1String(kPremeetTask) || !runningInstall || runningInstall->installing) {
        return;
    }
    runningInstall->installing = true;
    const PendingInstall job = *runningInstall;
    QPointer<CItemConfigAPI> self(this);
    QThread* thread = QThread::create([self, job, filePath] {
        const bool ok = installPremeetPackage(filePath, job.webres, job.ver);
        // The index is written on the main thread only.
        QMetaObject::invokeMethod(
            qApp,
            [self, job, ok] {
                if (ok) {
                    QSettings settings(job.index, QSettings::IniFormat);
                    settings.setValue(QStringLiteral("version/ver"), job.ver);
                    if (!job.installed.isEmpty()) {
                        settings.setValue(QStringLiteral("version/del_ver"), job.installed);
                    }
                    settings.sync();
                }
                if (self) {
                    emit self->premeetPackageInstalled(job.ver, ok);
                }
                if (self) {
                    self->takeNextOffer();
                }
            },
            Qt::QueuedConnection);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}
