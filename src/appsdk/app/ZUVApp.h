#pragma once

// Framework singleton of the application and carrier of the application bus. Lives on the Qt main
// thread; the nonce store in particular is main-thread only. The application settings alone are
// read under a lock: the HTTP layer and the RTC engine read them on their own threads.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <mutex>

class QMenuBar;
class QSettings;
class QTranslator;

class ZUVApp : public QObject
{
    Q_OBJECT

public:
    static ZUVApp* getInstance();

    // Start-up work: log, message handler, "AppSettings.ini", translation, refused locations,
    // writable settings. False means the program must end at once.
    bool init();

    // The one way onto the bus: copies both texts and emits sig_notify on the instance.
    static void notify(QString name, QString json);

    QString getAppId();
    QString getUCURL();
    QString getUCWebLoginURL();
    QString getAppVersion();
    QString getMeetingLoginServer();
    QString getMeetingServer();
    QString getTavoraMarketServer();
    QString getCloudDriveServer();
    QString getMeetingToolsServer();
    QString getStringForKey(const QString& key);
    int getIntForKey(const QString& key);
    int isProductEnv();
    // "APP/ENV" exactly 1; any other value is the pre-release environment.
    bool isProductEnvironment();
    // The cached item configuration's file name, for its writer and its readers alike:
    // "itemConfig.json" in the product environment, else "preitemConfig.json".
    QString itemConfigFileName();
    bool isChinese();
    QString mac();
    bool isNonceExist(const QString& nonce);

    // A new menu bar (the caller owns it) with the feedback menu.
    QMenuBar* menuBar();
    void quitFromSystem();

    // The Qt message handler: everything but debug messages goes into the application log.
    static void MessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);

    // Opens "AppSettings.ini" at the given path (start-up uses the Resources folder; tests their own).
    void openSettings(const QString& path);

    // Locations refused at start-up (a read-only or relocated copy of the program): an application
    // folder starting with one of these prefixes shows the hint and ends the program. The list
    // comes from "APP/RefusedLocations" (comma separated), empty by default.
    QStringList refusedLocations();
    static bool isRefusedLocation(const QString& appDir, const QStringList& prefixes);

Q_SIGNALS:
    void sig_quitFromSystem();
    void sig_notify(QString name, QString json);

public Q_SLOTS:
    void on_menu_openLogFolder();
    void on_menu_openCrashFolder();
    void on_menu_about();

private:
    ZUVApp();
    ~ZUVApp() override;

    std::mutex settingsLock;
    std::unique_ptr<QSettings> settings;
    QStringList nonces;
    std::unique_ptr<QTranslator> translator;
};
