/*
 * Keeps the single home window: a toolbar with title and refresh button above the page view, which
 * does the real work. shareInstance creates it on first use, and building it already starts
 * loading the page. showPreMeeting and hidePremeeting switch between home and meeting and keep
 * inMeeting in step. The remaining calls are passed on to the page view or its service.
 */
#include "PreMeetingWC.h"

#include "BundleStrings.h"
#include "MacHelper.h"
#include "PreMeetingService.h"
#include "PreMeetingVC.h"
#include "WindowPlace.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Kept apart from the static in shareInstance, so that exists() can look without creating the
// window.
PreMeetingWC*& instancePtr()
{
    static PreMeetingWC* instance = nullptr;
    return instance;
}

} // namespace

// The initializer runs once, on the first call. The pointer is recorded only after the constructor
// returns, so exists() still says false while the window is being built.
PreMeetingWC* PreMeetingWC::shareInstance()
{
    static PreMeetingWC* instance = [] {
        auto* w = new PreMeetingWC();
        instancePtr() = w;
        return w;
    }();
    return instance;
}

bool PreMeetingWC::exists()
{
    return instancePtr() != nullptr;
}

// The window flags leave out a maximize button, in keeping with the fixed size set in
// showPreMeeting.
PreMeetingWC::PreMeetingWC()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("PreMeetingWC"));
    setWindowTitle(MacHelper::getBundleName());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("PreMeetingVC"));
    toolbar->setFixedHeight(32);
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(8, 0, 8, 0);
    bar->addStretch(1);
    titleLabel = new QLabel(MacHelper::getBundleName(), toolbar);
    titleLabel->setObjectName(QStringLiteral("kToolbarTitleIdentifier"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setMinimumWidth(100);
    titleLabel->setStyleSheet(QStringLiteral("color: #555555;"));
    bar->addWidget(titleLabel);
    bar->addStretch(1);
    refreshButton = new QToolButton(toolbar);
    refreshButton->setObjectName(QStringLiteral("kToolbarRefreshIdentifier"));
    refreshButton->setAutoRaise(true);
    // If the icon file is missing, a reload arrow drawn as text keeps the button recognizable.
    const QString icon = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/premeetingimages/tool_reload.png");
    if (QFile::exists(icon))
        refreshButton->setIcon(QIcon(icon));
    else
        refreshButton->setText(QStringLiteral("\u21bb"));
    refreshButton->setToolTip(BundleStrings::localized(QStringLiteral("Meeting"), QStringLiteral("Reload")));
    connect(refreshButton, &QToolButton::clicked, this, &PreMeetingWC::refreshClicked);
    bar->addWidget(refreshButton);
    layout->addWidget(toolbar);

    // The stretch of 1 gives the page view all the height the toolbar leaves: 640 - 32 = 608
    // pixels.
    pageVC = new PreMeetingVC(this);
    layout->addWidget(pageVC, 1);
}

void PreMeetingWC::showPreMeeting()
{
    qInfo() << "in";
    // The size is fixed before the move, because the position is worked out from size(). Without a
    // primary screen the window is shown without being placed.
    setFixedSize(960, 640);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(WindowPlace::own().topLeft(screen->availableGeometry(), size()));
    }
    show();
    raise();
    activateWindow();
    // The page view passes the focus on to the web view through its focus proxy, so the user can
    // type into the page at once.
    pageVC->setFocus();
    inMeeting = false;
}

// Hides the window without destroying it, so the page and its login state live on through the
// meeting, and tells the page that the meeting was joined.
void PreMeetingWC::hidePremeeting()
{
    qInfo() << "in";
    hide();
    inMeeting = true;
    pageVC->preMeetingService()->notifyWebJoinMeeting();
}

void PreMeetingWC::notifyWebMeetigEnded()
{
    pageVC->preMeetingService()->notifyWebMeetingEnded();
}

void PreMeetingWC::notifyWebJoinResult(bool success, const QString& errorMessage)
{
    pageVC->preMeetingService()->notifyWebJoinResult(success, errorMessage);
}

void PreMeetingWC::forceQuit()
{
    pageVC->forceQuit();
}

void PreMeetingWC::showSucceeded()
{
    pageVC->showSucceeded();
}

// Goes back to the home address through the page view, even if the user had moved to another page.
void PreMeetingWC::refreshClicked()
{
    qInfo() << "in";
    pageVC->reload();
}

// Accepting only hides the window, as it is not set to delete itself on close, so the shared
// pointer stays valid while the quit request waits in the queue.
void PreMeetingWC::closeEvent(QCloseEvent* event)
{
    // Closing the home window quits: the application turns the first request into "FORCEQUIT".
    event->accept();
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
}
