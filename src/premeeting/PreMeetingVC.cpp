/*
 * Shows the portal page in a web view, stacks the loading, failure and update widgets over it, and
 * runs the checks made when the view is shown. The constructor builds the children, wires their
 * signals and starts the first load; from then on the web view's signals decide which child is
 * visible. Page messages come in through onScriptMessage and go on to the service. A fetched
 * update leaves a callback in updateBlock, and forceQuit runs it in place of the plain delayed
 * quit. The quiting flag, once set, stops page messages and reloads after a crash.
 */
#include "PreMeetingVC.h"

#include "BundleStrings.h"
#include "MacHelper.h"
#include "ModalAlert.h"
#include "PreMeetingService.h"
#include "UpdateFeed.h"
#include "UpdatePackage.h"
#include "WebProfile.h"
#include "WebView.h"
#include "ZUVApp.h"
#include "ZUVHttpRequest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QWebEngineProfile>

#include <sys/statvfs.h>

namespace {

// Serves both as the text added to the user agent and as the test for whether it is there already,
// so the two cannot drift apart.
const QString kUserAgentMarker = QStringLiteral("ZUVRTCMacWebView");

// The path is taken from the executable's folder, not the working directory, so it holds wherever
// the program is started from. Nothing is checked here: callers test the loaded image and fall
// back to a colour or a text.
QString resource(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/") + name;
}

// Texts of the "Meeting" table, in the user's language.
QString meetingText(const QString& key)
{
    return BundleStrings::localized(QStringLiteral("Meeting"), key);
}

} // namespace

// The order matters: the service needs the web view, the script handler uses the service, and
// layoutChildren touches nearly every child. The load therefore starts on the last line, when all
// of them exist.
PreMeetingVC::PreMeetingVC(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PreMeetingVC"));
    setFocusPolicy(Qt::StrongFocus);

    backgroundImage = new QLabel(this);
    backgroundImage->setScaledContents(true);
    const QPixmap background(resource(QStringLiteral("premeetingimages/background.png")));
    if (!background.isNull())
        backgroundImage->setPixmap(background);
    else
        backgroundImage->setStyleSheet(QStringLiteral("background: #f4f6fa;"));

    webview = new zuv::platform::WebView(zuv::platform::WebProfile::create(QStringLiteral("premeeting")), this);
    webview->hide();
    // The window gives the page view the keyboard; the page itself is what takes it.
    setFocusProxy(webview);
    webview->addScriptMessageHandler(QStringLiteral("commonbridge"),
                                     [this](const zuv::platform::ScriptMessage& m) { onScriptMessage(m); });
    // Steps through the history are refused, so the user cannot leave the current page by going
    // back or forward; other kinds of navigation pass.
    webview->setNavigationPolicy([](const zuv::platform::WebView::NavigationAction& action) {
        return action.type != zuv::platform::WebView::NavigationType::BackForward;
    });
    // One file at most is returned, whatever selection mode the page asked for. A cancelled dialog
    // gives an empty list, which means nothing was chosen.
    webview->setFileChooser([this](QWebEnginePage::FileSelectionMode, const QStringList&) {
        const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), meetingText(QStringLiteral("Images")));
        return file.isEmpty() ? QStringList() : QStringList{file};
    });

    failedImage = new QLabel(this);
    failedImage->setFixedSize(300, 200);
    failedImage->setAlignment(Qt::AlignCenter);
    const QPixmap network(resource(QStringLiteral("premeetingimages/icon_network.png")));
    if (!network.isNull())
        failedImage->setPixmap(network.scaled(300, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        failedImage->setText(meetingText(QStringLiteral("Network Error")));
    failedImage->hide();

    reloadBtn = new QPushButton(meetingText(QStringLiteral("Reload")), this);
    reloadBtn->setObjectName(QStringLiteral("reloadBtn"));
    reloadBtn->setFixedSize(120, 40);
    reloadBtn->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #005a01; border: none; border-radius: 6px; }"));
    reloadBtn->hide();
    connect(reloadBtn, &QPushButton::clicked, this, &PreMeetingVC::reloadClicked);

    indicator = new QProgressBar(this);
    // The bar counts in thousandths: onProgress multiplies by 1000 and progressValue divides by
    // it, so the three must change together.
    indicator->setRange(0, 1000);
    indicator->setValue(0);
    indicator->setTextVisible(false);
    indicator->setFixedHeight(4);

    loadingImageView = new QLabel(this);
    loadingImageView->setFixedSize(100, 100);
    loadingImageView->setAlignment(Qt::AlignCenter);
    loadingMovie = new QMovie(resource(QStringLiteral("premeetingimages/logowhite.gif")), QByteArray(), this);
    // An animation that is missing or unreadable is replaced by an ellipsis, so the loading state
    // still shows something.
    if (loadingMovie->isValid()) {
        loadingImageView->setMovie(loadingMovie);
        loadingMovie->start();
    } else {
        loadingImageView->setText(QStringLiteral("\u2026"));
    }

    // Made before p_loadInitialURL runs, because the handler registered above calls through this
    // pointer as soon as a page posts a message.
    service = new PreMeetingService(webview, this);

    connect(webview, &zuv::platform::WebView::progressChanged, this, &PreMeetingVC::onProgress);
    connect(webview, &zuv::platform::WebView::navigationStarted, this,
            [](const QUrl& url) { qInfo().noquote() << "in" << url.host(); });
    connect(webview, &zuv::platform::WebView::navigationFinished, this, [this](const QUrl& url) {
        qInfo().noquote() << "load finished:" << loggableAddress(url);
        // A finished load clears the count, so the limit applies to crashes in a row and not to
        // those spread over a long session.
        crashReloads = 0;
        webview->show();
        loadingImageView->hide();
        failedImage->hide();
        reloadBtn->hide();
    });
    connect(webview, &zuv::platform::WebView::navigationFailed, this,
            [this](const QUrl& url, const QString& error, bool committed) {
                qWarning().noquote() << QStringLiteral("load failed: %1 error:%2")
                                            .arg(loggableAddress(url), error);
                // Without a committed navigation only the log line is written, and whatever the
                // view shows stays in place.
                if (!committed)
                    return;
                webview->hide();
                loadingImageView->hide();
                failedImage->show();
                reloadBtn->show();
                layoutChildren();
            });
    connect(webview, &zuv::platform::WebView::newWindowRequested, this, [](const QUrl& url) {
        qInfo().noquote() << "new window request ignored:" << url.host();
    });
    // A page whose process died leaves the window blank: the home page is loaded again (signed in
    // again with the kept token), never left empty before the user.
    // A page that kills its process each time it loads is not loaded without end: after a few tries
    // in a row the failure view with its reload button stands.
    connect(webview, &zuv::platform::WebView::renderProcessTerminated, this, [this](bool crashed) {
        qInfo() << "in" << crashed;
        // A process that ended without crashing needs no new page, and during a quit a reload
        // would only start work that is about to be thrown away.
        if (!crashed || quiting)
            return;
        // With a limit of 3, the first three crashes in a row each reload the page and the fourth
        // brings up the failure view. The reload button does not reset the count; only a finished
        // load does. If the page crashes again after a press, the count is 5 and the failure view
        // returns at once.
        if (++crashReloads <= kMaxCrashReloads) {
            reloadClicked();
            return;
        }
        qWarning() << "the home page's process keeps ending; not loaded again";
        webview->hide();
        loadingImageView->hide();
        failedImage->show();
        reloadBtn->show();
        layoutChildren();
    });

    updateProgress = new QLabel(this);
    updateProgress->setObjectName(QStringLiteral("updateProgress"));
    updateProgress->setStyleSheet(QStringLiteral("color: #444444; background: rgba(255,255,255,230); padding: 4px 8px;"));
    updateProgress->hide();

    // Found, fetched and checked in the background; the cover comes once the package is kept.
    updateFeed = new UpdateFeed(this);
    updatePackage = new UpdatePackage(this);
    connect(updateFeed, &UpdateFeed::updateAvailable, this, [this](const UpdateFeed::Item& item) {
        // Address and digest together identify a package, so a refused one is skipped while a new
        // build at the same address, having another digest, is still fetched.
        if (item.packageUrl + item.sha256 == refusedPackage)
            return;
        updatePackage->fetch(item);
    });
    connect(updatePackage, &UpdatePackage::progress, this, [this](qint64 received, qint64 total) {
        // An unknown total (zero or less) shows as 0 percent and avoids a division by zero.
        // Multiplying first keeps the integer division useful: 3 of 12 gives 300 / 12 = 25,
        // whereas 3 / 12 would already be 0.
        const int percent = total > 0 ? int(received * 100 / total) : 0;
        updateProgress->setText(meetingText(QStringLiteral("Update Downloading")).arg(percent));
        // The label takes its new size before layoutChildren runs, which places it from the bottom
        // edge by its height.
        updateProgress->adjustSize();
        updateProgress->show();
        layoutChildren();
    });
    connect(updatePackage, &UpdatePackage::ready, this, [this](const UpdateFeed::Item& item, const QString& path) {
        updateProgress->hide();
        qInfo() << "in";
        // Path and item are captured by value because the block runs much later, when the user
        // confirms or the program quits, and the signal's arguments may be gone by then. The block
        // must end the program itself, since forceQuit starts no timer of its own when it has one.
        // The timer is bound to qApp, so it does not depend on this widget.
        setUpdateBlock([path, item] {
            UpdatePackage::handOver(path, item);
            QTimer::singleShot(1000, qApp, &PreMeetingVC::requestTerminate);
        });
        // Shown only after the block is stored, so a press on the cover's button finds the update
        // to hand over.
        p_showUpgradeHint(item.displayVersion());
    });
    connect(updatePackage, &UpdatePackage::failed, this,
            [this](const UpdateFeed::Item& item, const QString&, bool refused) {
                updateProgress->hide();
                // A failure that is not a refusal passes without a message and is not remembered,
                // so a later check may fetch the same package again.
                if (!refused)
                    return;
                refusedPackage = item.packageUrl + item.sha256;
                // Outside the download's own call chain: the alert waits for the user.
                QTimer::singleShot(0, this, [this] {
                    ModalAlert::show(meetingText(QStringLiteral("Update Refused")),
                                     meetingText(QStringLiteral("Update Refused Detail")), this);
                });
            });

    layoutChildren();
    p_loadInitialURL();
}

PreMeetingVC::~PreMeetingVC() = default;

// Builds the home address from the configured portal and the client's state. The parameters stand
// before the "#", because what follows it is a fragment and is not sent to the server. The time is
// passed in, which keeps the result the same for the same second and settings.
QString PreMeetingVC::composeInitialUrl(qint64 unixSeconds)
{
    ZUVApp* app = ZUVApp::getInstance();
    const QString portal = app->getStringForKey(QStringLiteral("APP/MEETING_PORTAL"));
    // Characters allowed in a fragment stay as they are, so ":/?" of the address survive ("#" and "%" do not).
    const QString encoded = QString::fromLatin1(
        QUrl::toPercentEncoding(portal, "!$&'()*+,;=:@/?-._~"));
    return encoded + QStringLiteral("?platform=pc") + QStringLiteral("&version=") + app->getAppVersion()
           + QStringLiteral("&v=") + app->getStringForKey(QStringLiteral("APP/PORTAL_VERSION"))
           + QStringLiteral("&t=") + QString::number(unixSeconds)
           + QStringLiteral("&lang=") + (app->isChinese() ? QStringLiteral("zh-CN") : QStringLiteral("en-US"))
           + QStringLiteral("&mox-app-id=") + app->getAppId()
           + QStringLiteral("&env=") + (app->isProductEnvironment() ? QStringLiteral("product") : QStringLiteral("preproduction"))
           + QStringLiteral("/#/home");
}

// Shared by the first load and every reload. It brings back the progress bar that onProgress hid
// at the end of the last load and clears the service's finished flag, which spoke for the page
// being replaced.
void PreMeetingVC::p_loadInitialURL()
{
    indicator->show();
    service->setLoadFinished(false);
    const QString address = composeInitialUrl(QDateTime::currentSecsSinceEpoch());
    qInfo().noquote() << "load initial url:" << loggableAddress(QUrl(address));
    QWebEngineProfile* profile = webview->page()->profile();
    const QString agent = profile->httpUserAgent();
    // An agent that already carries the marker is left alone, so repeated reloads do not make the
    // string grow.
    if (!agent.contains(kUserAgentMarker))
        webview->setCustomUserAgent(agent + QStringLiteral(" ") + kUserAgentMarker + QStringLiteral("/1.0.0"));
    // A file portal gets read access to its own folder (the web view does that for local files).
    webview->loadUrl(QUrl(address, QUrl::TolerantMode));
}

void PreMeetingVC::reload()
{
    reloadClicked();
}

// Loads the home address afresh, with a new time in it, rather than repeating the address now
// shown. The page or failure view on screen stays until the navigation signals change it, so the
// loading image is raised above it.
void PreMeetingVC::reloadClicked()
{
    qInfo().noquote() << "start reload:" << loggableAddress(webview->url());
    p_loadInitialURL();
    loadingImageView->show();
    loadingImageView->raise();
}

// Takes away only the loading image; the web view itself is made visible when a navigation
// finishes.
void PreMeetingVC::showSucceeded()
{
    qInfo() << "in";
    loadingImageView->hide();
}

void PreMeetingVC::onProgress(double progress)
{
    qInfo("progress:%f", progress);
    // The bar starts at 30 percent so that a slow start is still visible: a progress of 0.1 sets
    // 300, and 0.75 sets 750.
    indicator->setValue(int(std::max(progress, 0.3) * 1000));
    if (progress >= 1.0)
        indicator->hide();
}

// Logs a message from the page and hands it to the service with the address of the page that sent
// it, which the service needs for its origin check. The test of the body decides only what is
// logged.
void PreMeetingVC::onScriptMessage(const zuv::platform::ScriptMessage& message)
{
    if (quiting) {
        qInfo() << "has already force quit";
        return;
    }
    qInfo().noquote() << "name:" << message.name;
    if (!message.bodyValid || !(message.body.isObject() || message.body.isArray())) {
        qWarning() << "wrong body";
    } else {
        // Only the copy without credentials is written to the log; the service below gets the
        // original body.
        const QJsonValue logged = PreMeetingService::redactedForLog(message.body);
        const QByteArray text = logged.isObject() ? QJsonDocument(logged.toObject()).toJson(QJsonDocument::Compact)
                                                  : QJsonDocument(logged.toArray()).toJson(QJsonDocument::Compact);
        qInfo().noquote() << "body:" << QString::fromUtf8(text.left(2000));
    }
    if (message.name == QLatin1String("commonbridge"))
        service->handleWebCallNative(message.body, message.pageUrl);
}

// Posts the quit instead of calling it, so the caller's own stack unwinds first and the event loop
// deals with the request. The queue owns the event. Being static, it can serve as a callback for
// timers and alerts without an object.
void PreMeetingVC::requestTerminate()
{
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
}

// Sets the flag first, so page messages arriving during the last second are dropped. Either path
// ends the program: the stored block arranges its own end, and without one a timer asks for it
// after a second.
void PreMeetingVC::forceQuit()
{
    quiting = true;
    if (updateBlock) {
        // The member is emptied before the call, so a second forceQuit takes the plain path and
        // does not hand the update over twice.
        auto block = std::exchange(updateBlock, {});
        block();
        return;
    }
    QTimer::singleShot(1000, qApp, &PreMeetingVC::requestTerminate);
}

// A later block replaces the earlier one, and an empty function brings back the plain quit.
void PreMeetingVC::setUpdateBlock(std::function<void()> block)
{
    updateBlock = std::move(block);
}

void PreMeetingVC::restartClicked()
{
    // A direct call has no sender, so the cast gives null and the step is skipped. After a click
    // the button is disabled, which keeps impatient presses from starting the quit again.
    if (auto* button = qobject_cast<QWidget*>(sender()))
        button->setEnabled(false);
    forceQuit();
}

// The cover is built on the first call; later calls only change its text. It fills the whole view,
// so the page beneath gets no clicks while it is shown. layoutChildren finds the label and the
// button by their object names, so those must match in both places.
void PreMeetingVC::p_showUpgradeHint(const QString& version)
{
    if (!upgradeCover) {
        upgradeCover = new QWidget(this);
        upgradeCover->setObjectName(QStringLiteral("upgradeCover"));
        // The selector names the cover alone; a bare background rule would also apply to the label
        // and the button inside it.
        upgradeCover->setStyleSheet(QStringLiteral("#upgradeCover { background: rgba(255,255,255,230); }"));
        auto* text = new QLabel(upgradeCover);
        text->setObjectName(QStringLiteral("upgradeText"));
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: #444444; font-size: 24px;"));
        text->setWordWrap(true);
        auto* ok = new QPushButton(meetingText(QStringLiteral("Ok")), upgradeCover);
        ok->setObjectName(QStringLiteral("upgradeOk"));
        ok->setFixedSize(80, 40);
        ok->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgb(0,90,1); border: none; font-size: 16px; }"));
        connect(ok, &QPushButton::clicked, this, &PreMeetingVC::restartClicked);
    }
    upgradeCover->findChild<QLabel*>(QStringLiteral("upgradeText"))
        ->setText(meetingText(QStringLiteral("Update Hint")) + QStringLiteral(" ") + version + QStringLiteral("\n")
                  + meetingText(QStringLiteral("Update Hint Detail")));
    upgradeCover->show();
    layoutChildren();
}

// Runs each time the view is shown, so also when the window returns after a meeting, and the
// checks must bear repetition.
void PreMeetingVC::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    qInfo() << "in";
    // After the home page had time to show: the first TLS request reads the trusted authorities.
    QTimer::singleShot(kUpdateCheckDelayMs, updateFeed, &UpdateFeed::checkInBackground);
    // Before a login there is no user id, and no configuration update is announced.
    if (!service->userId().isEmpty())
        ZUVApp::notify(QStringLiteral("UPDATECONFIG"), service->userId());
    p_checkM1();
    p_checkSpace();
    p_checkOBS();
    p_askForPermission();
}

void PreMeetingVC::p_checkM1()
{
    // No x86 code runs translated here, so no hint: the line says which build runs on which processor.
    qInfo().noquote() << QStringLiteral("cpu type:%1 build:%2")
                             .arg(QSysInfo::currentCpuArchitecture(), QSysInfo::buildCpuArchitecture());
}

void PreMeetingVC::p_checkOBS()
{
    // The virtual camera here is a kernel video device, not a plug-in of a version we could check.
    qInfo().noquote() << QStringLiteral("system version:%1 (kernel %2)")
                             .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
}

void PreMeetingVC::p_askForPermission()
{
    // The desktop asks no program for the microphone or the camera: nothing to request, and a
    // device the meeting cannot open is reported by the meeting.
    qInfo() << "no device access to ask for";
}

// Climbs from the path to the nearest existing folder, since statvfs fails on one not yet created:
// if only "/data" exists, "/data/new/sub" is measured at "/data". The root ends the climb.
quint64 PreMeetingVC::freeSpaceOf(const QString& path)
{
    QString probe = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!probe.isEmpty() && !QFileInfo::exists(probe) && probe != QDir::rootPath())
        probe = QFileInfo(probe).absolutePath();
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(probe).constData(), &st) != 0)
        return 0;
    // f_bavail counts the blocks open to ordinary users, without the reserve for root. Both
    // factors are widened before multiplying, so 2,000,000 blocks of 4096 bytes give 8,192,000,000
    // and do not wrap at 32 bits.
    return quint64(st.f_bavail) * quint64(st.f_frsize);
}

void PreMeetingVC::p_checkSpace()
{
    // The user's data folder is where recordings and the database grow.
    const quint64 left = freeSpaceOf(MacHelper::getAppdataFolder());
    qInfo("left space %llu", static_cast<unsigned long long>(left));
    // Exactly 512 MiB still passes; one byte less brings the alert, whose callback asks the
    // program to quit.
    if (left >= kFreeSpaceLimit)
        return;
    ModalAlert::show(meetingText(QStringLiteral("Space Hint")), meetingText(QStringLiteral("Space Hint Detail")), this,
                     &PreMeetingVC::requestTerminate);
}

void PreMeetingVC::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

// The children overlap, so they are placed by hand instead of by a layout, and the order of the
// raise calls sets the stacking: loading image, progress bar, download label, then the update
// cover on top. In a view of 960 by 608 the failure image sits at 330, 204 and its bottom() is
// 403, which puts the reload button at 411.
void PreMeetingVC::layoutChildren()
{
    backgroundImage->setGeometry(rect());
    webview->setGeometry(rect());
    failedImage->move((width() - failedImage->width()) / 2, (height() - failedImage->height()) / 2);
    reloadBtn->move((width() - reloadBtn->width()) / 2, failedImage->geometry().bottom() + 8);
    indicator->setGeometry(0, 0, width(), 4);
    loadingImageView->move((width() - loadingImageView->width()) / 2, (height() - loadingImageView->height()) / 2);
    loadingImageView->raise();
    indicator->raise();
    updateProgress->move(12, height() - updateProgress->height() - 12);
    updateProgress->raise();
    if (upgradeCover) {
        upgradeCover->setGeometry(rect());
        auto* ok = upgradeCover->findChild<QPushButton*>(QStringLiteral("upgradeOk"));
        auto* text = upgradeCover->findChild<QLabel*>(QStringLiteral("upgradeText"));
        ok->move((width() - ok->width()) / 2, (height() - ok->height()) / 2);
        // The text block is 80 high and ends 20 above the button: with the button at 284 it starts
        // at 184 and ends at 264.
        text->setGeometry(0, ok->y() - 20 - 80, width(), 80);
        upgradeCover->raise();
    }
}

// isVisibleTo tells whether the child would show if this view did, so these queries also answer
// correctly while the window is hidden.
bool PreMeetingVC::isLoadingShown() const { return loadingImageView->isVisibleTo(this); }
bool PreMeetingVC::isFailureShown() const { return failedImage->isVisibleTo(this); }
bool PreMeetingVC::isPageShown() const { return webview->isVisibleTo(this); }
double PreMeetingVC::progressValue() const { return indicator->value() / 1000.0; }
bool PreMeetingVC::isProgressShown() const { return indicator->isVisibleTo(this); }
