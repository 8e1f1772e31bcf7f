#pragma once

// Client of the meeting server's item configuration: fetches it, caches it per user in the DB
// folder, asks again only after 300 s or a new configuration version, downloads the tool icons and
// keeps the pre-meeting web package up to date. Main thread.

#include "download/DownloadUtil.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

class ItemConfigContext;
class QNetworkReply;
class QSettings;

class CItemConfigAPI : public QObject
{
    Q_OBJECT

public:
    explicit CItemConfigAPI(QObject* parent = nullptr);
    ~CItemConfigAPI() override;

    static CItemConfigAPI* getInstance();

    // The conference manager's side; not owned; null means no meeting record.
    static void setContext(ItemConfigContext* context);
    static ItemConfigContext* context();

    bool requestItemConfig(QString id, QString appId);
    bool checkIsNeedRequst(QString id, bool flag);
    static bool hasCachedItemConfig(QString id);
    static QString getItemConfig();
    // Per-id cache path (common path for an empty id); empty for an id that is no safe folder name.
    static QString getConfigPath(QString id);
    static QString getRecordPath(QString id);
    QString getClientVersion();
    static QString getEnvFlag();
    static QString getCurrentLanguage();
    static QString getProductName();
    static bool IsGrayConfig(QJsonObject& object);
    static void SaveJsonFile(QString id, QByteArray& json, bool gray);
    void recordUpdateTime(QString id, bool gray);
    void downloadIcon(QByteArray json, QString productName);

    // Pre-meeting web package.
    void ParsePreMeetConfig(QByteArray& json);
    void UpdateLocalPremeet(QString ver, QString url);

    // An id may name a cache folder: no separators, not "." or "..".
    static bool isSafeId(const QString& id);
    // A package version: digits with at most one decimal point.
    static bool isVersionText(const QString& ver);

    // Reads the deployment settings from another file (tests).
    void useBundleSettings(const QString& path);

    bool preMeetingRequest = false;
    QString apiVersion = QStringLiteral("v2");

    DownloadUtil* downloader() { return &downloaderUtil; }

signals:
    void sigRequestItemFinish(bool success);
    // The web package of that version was installed (index updated), or could not be.
    void premeetPackageInstalled(QString ver, bool ok);

public slots:
    void OnGetItemConfigCompletely(QNetworkReply* reply);

private:
    void onPackageDownloaded(const QString& taskId, const QString& filePath);
    void onPackageFailed(const QString& taskId);
    // The package download and install under way is over: the offer kept meanwhile is taken up.
    void takeNextOffer();

    QString requestUid;
    QString requestAppId;
    DownloadUtil downloaderUtil;
    QSettings* bundleSettings;

    struct PendingInstall {
        QString webres;
        QString ver;
        QString index;
        QString installed;
        QString url;
        bool installing = false;  // downloaded, its install job running
    };
    // The install of the download under way, from its start to the end of its install job.
    std::unique_ptr<PendingInstall> runningInstall;
    // The latest version offered meanwhile, fetched once that install is over.
    struct Offer {
        QString ver;
        QString url;
    };
    std::unique_ptr<Offer> nextOffer;
};
