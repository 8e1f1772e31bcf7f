/*
 * Starts the application's framework and answers its questions about configuration and language.
 * init sets up logging, opens the bundled settings, loads the translation and then checks the
 * install location; the server getters read those settings, so they return empty texts until
 * openSettings has run. Reads and replacement of the settings object share one lock. Qt's messages
 * pass through MessageOutput to the log file and its mirror.
 */
#include "ZUVApp.h"

#include "BundleStrings.h"
#include "Info.h"
#include "LogMirror.h"
#include "MacHelper.h"
#include "MacLogger.h"
#include "PathUtil.h"
#include "WritableConfig.h"
#include "ZUVAppMac.h"
#include "ZUVHttpRequest.h"
#include "platform/system/PathForms.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkInterface>
#include <QSettings>
#include <QTranslator>
#include <QUrl>

namespace {
// How many of the latest nonces isNonceExist remembers.
constexpr int kNonceMemory = 20;
}

ZUVApp* ZUVApp::getInstance()
{
    static ZUVApp instance;
    return &instance;
}

ZUVApp::ZUVApp()
{
    // The callback holds this and reads the settings when it is called, so it returns current
    // values even though it is registered before init. The destructor takes it back, as it must
    // not outlive this object.
    ZUVHttpRequest::setServerSource([this] {
        return ZUVHttpRequest::Servers{getAppId(), getMeetingServer(), getMeetingLoginServer(),
                                       getStringForKey(QStringLiteral("APP/MEETING_TOKEN_HOSTS"))};
    });
}

ZUVApp::~ZUVApp() { ZUVHttpRequest::setServerSource({}); }

bool ZUVApp::init()
{
    // The logger comes before the message handler, which writes to it; messages from the steps
    // below then reach the log.
    MacHelper::initAppLogger();
    MacHelper::initMatrixMonitor();
    qInstallMessageHandler(&ZUVApp::MessageOutput);

    // The settings have to be open before refusedLocations() reads its list; with none open the
    // list would be empty and no folder refused.
    openSettings(PathUtil::getInitFilePathForName(QStringLiteral("AppSettings.ini")));

    const QString dir = QCoreApplication::applicationDirPath();
    const QString qm = dir + (isChinese() ? QStringLiteral("/../Resources/translations/zuvappsdk_zh_CN.qm")
                                          : QStringLiteral("/../Resources/translations/zuvappsdk_en_US.qm"));
    auto next = std::make_unique<QTranslator>();
    // The translator is kept in the member because Qt does not take ownership of an installed one.
    // If the file does not load, the texts stay as they are in the source.
    if (next->load(qm)) {
        QCoreApplication::installTranslator(next.get());
        translator = std::move(next);
    }

    // On a refusal init returns before WritableConfig is opened, so its setters have no effect in
    // that run.
    if (isRefusedLocation(dir, refusedLocations())) {
        qWarning("refused to run from %s", qPrintable(dir));
        ZUVAppMac::showStartFromApplicationHint();
        return false;
    }
    WritableConfig::getInstance()->init();
    return true;
}

void ZUVApp::openSettings(const QString& path)
{
    auto next = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // The new object is built before the lock is taken, so readers wait just for the exchange.
    std::lock_guard lock(settingsLock);
    settings = std::move(next);
}

QStringList ZUVApp::refusedLocations()
{
    QStringList out;
    // "/a/, /b" gives "/a/" and "/b". A missing setting splits into one empty piece, which is
    // dropped, so nothing is refused.
    for (const QString& item : getStringForKey(QStringLiteral("APP/RefusedLocations")).split(QLatin1Char(','))) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty()) {
            out << trimmed;
        }
    }
    return out;
}

bool ZUVApp::isRefusedLocation(const QString& appDir, const QStringList& prefixes)
{
    // The program's own folder comes with its links resolved: a prefix that names a link (or lies
    // under one) counts by where it leads as well as by its own name.
    const QString dir = zuv::platform::resolvedPath(appDir);
    for (const QString& prefix : prefixes) {
        // Every path starts with an empty text, so an empty prefix would refuse every location.
        if (prefix.isEmpty()) continue;
        QString real = zuv::platform::resolvedPath(prefix);
        // Resolving may drop the final slash, which marks a folder boundary. Without it "/mnt/"
        // would become "/mnt" and also match "/mntdata/app".
        if (prefix.endsWith(QLatin1Char('/')) && !real.endsWith(QLatin1Char('/'))) real += QLatin1Char('/');
        if (appDir.startsWith(prefix, Qt::CaseSensitive) || dir.startsWith(real, Qt::CaseSensitive)) {
            return true;
        }
    }
    return false;
}

void ZUVApp::notify(QString name, QString json)
{
    emit getInstance()->sig_notify(name, json);
}

QString ZUVApp::getStringForKey(const QString& key)
{
    // The lock is held during the read as well, so openSettings cannot destroy the object while it
    // is in use.
    std::lock_guard lock(settingsLock);
    if (!settings) {
        return {};
    }
    const QVariant v = settings->value(key);
    // A value with commas reads back as a list; keep it as the text it was written as.
    if (v.typeId() == QMetaType::QStringList) {
        return v.toStringList().join(QLatin1Char(','));
    }
    return v.toString();
}

int ZUVApp::getIntForKey(const QString& key)
{
    std::lock_guard lock(settingsLock);
    if (!settings) {
        return 0;
    }
    return settings->value(key).toInt();
}

QString ZUVApp::getAppId() { return getStringForKey(QStringLiteral("APP/APPID")); }

QString ZUVApp::getUCURL() { return getStringForKey(QStringLiteral("APP/UCURL")); }

QString ZUVApp::getUCWebLoginURL()
{
    // Both values go in with one arg() call, so a "%2" inside the configured address is not
    // mistaken for the second placeholder. Address A and id 7 give "A?mox-app-id=7#/login".
    return QStringLiteral("%1?mox-app-id=%2#/login")
        .arg(getStringForKey(QStringLiteral("APP/UCWebLoginUrl")), getStringForKey(QStringLiteral("APP/APPID")));
}

QString ZUVApp::getAppVersion() { return MacHelper::getBundleVersion(); }

QString ZUVApp::getMeetingLoginServer() { return getStringForKey(QStringLiteral("APP/MEETING_LOGIN_SERVER")); }

QString ZUVApp::getMeetingServer() { return getStringForKey(QStringLiteral("APP/MEETING_SERVER")); }

QString ZUVApp::getTavoraMarketServer() { return getStringForKey(QStringLiteral("APP/TAVORA_MARKET_SERVER")); }

QString ZUVApp::getCloudDriveServer() { return getStringForKey(QStringLiteral("APP/CLOUD_DRIVE_SERVER")); }

QString ZUVApp::getMeetingToolsServer() { return getStringForKey(QStringLiteral("APP/MEETING_TOOLS_SERVER")); }

int ZUVApp::isProductEnv() { return getIntForKey(QStringLiteral("APP/ENV")); }

// The value 1 alone selects the product environment; a missing or other value selects the "pre"
// item configuration.
bool ZUVApp::isProductEnvironment() { return isProductEnv() == 1; }

QString ZUVApp::itemConfigFileName()
{
    return isProductEnvironment() ? QStringLiteral("itemConfig.json") : QStringLiteral("preitemConfig.json");
}

bool ZUVApp::isChinese()
{
    // A default QLocale is the application's default locale, which is the system's unless it was
    // set. Just the language is compared, so Simplified and Traditional Chinese both count.
    const QLocale locale;
    qInfo("isChinese%s", qPrintable(QLocale::languageToString(locale.language())));
    return locale.language() == QLocale::Chinese;
}

// The device's address as the machine facts give it: the greatest of the running interfaces.
QString ZUVApp::mac() { return Info::macOf(QNetworkInterface::allInterfaces()); }

bool ZUVApp::isNonceExist(const QString& nonce)
{
    // The lookup has to come before the append, or each nonce would be found at once. A repeated
    // nonce is appended again and so stays remembered longer; one followed by 20 others has been
    // pushed out and counts as new.
    const bool seen = nonces.contains(nonce);
    nonces.append(nonce);
    while (nonces.size() > kNonceMemory) {
        nonces.removeFirst();
    }
    return seen;
}

QMenuBar* ZUVApp::menuBar()
{
    // The bar has no parent, so its caller has to own it. The actions belong to this object
    // instead, and each call creates a new set.
    auto* bar = new QMenuBar(nullptr);
    QMenu* menu = bar->addMenu(QApplication::tr("Feedback"));

    auto* openLog = new QAction(QApplication::tr("OpenLogFolder"), this);
    connect(openLog, &QAction::triggered, this, &ZUVApp::on_menu_openLogFolder);
    menu->addAction(openLog);

    auto* about = new QAction(BundleStrings::localized(QStringLiteral("Meeting"), QStringLiteral("AboutQt")), this);
    connect(about, &QAction::triggered, this, &ZUVApp::on_menu_about);
    menu->addAction(about);

    // This entry just shows the version; no slot is connected to it.
    auto* version = new QAction(QApplication::tr("Version") + QLatin1Char('-') + getAppVersion(), this);
    menu->addAction(version);
    return bar;
}

void ZUVApp::quitFromSystem() { emit sig_quitFromSystem(); }

void ZUVApp::on_menu_openLogFolder()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(PathUtil::getLogFolder()));
}

void ZUVApp::on_menu_openCrashFolder()
{
    const QString folder = PathUtil::getCrashFolder();
    qInfo("crash folder%s", qPrintable(folder));
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void ZUVApp::on_menu_about() { QApplication::aboutQt(); }

void ZUVApp::MessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg) {
        return;
    }
    // Qt leaves the file name null when a message carries no source position; such a line starts
    // with "[:0]".
    const QString file = context.file ? QFileInfo(QString::fromUtf8(context.file)).fileName() : QString();
    const QString line = QStringLiteral("[%1:%2]%3").arg(file).arg(context.line).arg(message);
    MacHelper::logInfo(line);
    // Critical and fatal messages both go to the mirror as errors.
    LogMirror::write(type == QtInfoMsg      ? LogMirror::kInfo
                     : type == QtWarningMsg ? LogMirror::kWarning
                                            : LogMirror::kError,
                     line.toStdString());
    if (type == QtFatalMsg) {
        // Qt aborts after a fatal message: write out what is queued first.
        MacLogger::shareInstance()->shutdown();
    }
}
