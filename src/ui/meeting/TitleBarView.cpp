#include "TitleBarView.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "AppConfig.h"
#include "AppData.h"
#include "DisplayModeWidget.h"
#include "ConferenceManager.h"
#include "MenuManagerMac.h"
#include "SkinManageDlg.h"
#include "dialogs/CustomMessageBox.h"
#include "hubs/QUIService.h"
#include "util/Singleton.h"
#include "util/Utils.h"

TitleBarRoad TitleBarRoad::standard()
{
    TitleBarRoad r;
    auto cm = [] { return ConferenceManager::getInstance(); };
    r.roomMode = [cm] { return cm()->roomMode(); };
    r.isMeHost = [cm] { return cm()->isMeHost(); };
    r.isInMeeting = [cm] { return cm()->isInMeeting(); };
    r.askSyncMode = [](QWidget* window) {
        return CustomMessageBoxEx(window, QApplication::tr("hint"), TitleBarView::tr("IDS_SYNC_MODE_TO_OTHER"),
                                  QApplication::tr("Yes"), QApplication::tr("No"), QMessageBox::NoIcon, 400, 200,
                                  true) == 1;
    };
    r.changeRoomMode = [cm](int mode, bool sync) { cm()->changeRoomMode(mode, sync, true); };
    r.showMoreMenu = [](QWidget* bar, QPoint pos) { MenuManagerMac().showTitleBarMoreMenu(bar, pos); };
    r.makeSkinDialog = [](QWidget* parent) -> QWidget* { return new SkinManageDlg(parent); };
    r.backgroundAllWhite = [] { return Singleton<AppConfig>::instance()->mainImageAllWhite(); };
    r.storeBackground = [](const QString& image) { Singleton<AppConfig>::instance()->setBackgroundImage(image); };
    r.loadBackground = [](const QString& path, bool allWhite) {
        Singleton<AppConfig>::instance()->loadBackgroundImage(path, allWhite);
    };
    r.skinChanged = [](const QString& image) {
        if (QUIService* hub = QUIService::getInstance()) emit hub->SgnSkinImageChanged(image);
    };
    r.transparenceChanged = [](bool allWhite) {
        if (QUIService* hub = QUIService::getInstance()) emit hub->SgnTransparenceChanged(allWhite);
    };
    r.isViewOtherSharing = [cm] { return cm()->isViewOtherSharing(); };
    r.isDualScreenEnabled = [cm] { return cm()->isDualScreenEnabled(); };
    r.recordAppMode = [cm]() -> std::optional<int> {
        ZUVSDK::IMeetingInfo* info = cm()->getMeetingInfo();
        if (!info) return std::nullopt;
        return int(info->getAppMode());
    };
    return r;
}

TitleBarView::TitleBarView(QWidget* parent) : QWidget(parent), m_road(TitleBarRoad::standard())
{
    setObjectName("TitleBarView");
    setFixedHeight(36);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    m_subject = new QLabel(this);
    m_subject->setObjectName("toolButtonDetail");
    m_time = new QLabel(this);
    m_time->setObjectName("labelTime");
    m_layout = new QToolButton(this);
    m_layout->setObjectName("toolButtonLayoutType");
    m_layout->setFocusPolicy(Qt::NoFocus);
    m_layout->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_layout->setText(tr("View"));
    m_fullScreen = new QToolButton(this);
    m_fullScreen->setObjectName("toolButtonFullScreen");
    m_fullScreen->setCheckable(true);
    m_fullScreen->setText(tr("Full Screen"));
    layout->addWidget(m_subject);
    layout->addWidget(m_time);
    layout->addStretch(1);
    m_more = new QToolButton(this);
    m_more->setObjectName("toolButtonMore");
    m_more->setText(tr("More"));
    // The background dialog is reached through the "more" menu here.
    m_skin = new QToolButton(this);
    m_skin->setObjectName("toolButtonSkin");
    m_skin->hide();
    layout->addWidget(m_layout);
    layout->addWidget(m_fullScreen);
    layout->addWidget(m_more);
    layout->addWidget(m_skin);
    connect(m_more, &QToolButton::clicked, this, &TitleBarView::on_toolButtonMore_clicked);
    connect(m_skin, &QToolButton::clicked, this, &TitleBarView::on_toolButtonSkin_clicked);
    connect(m_fullScreen, &QToolButton::clicked, this, &TitleBarView::fullScreen);
    // The gallery or speaker choice opens under the layout button.
    m_displayModeWidget = new DisplayModeWidget(this);
    m_displayModeWidget->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    m_displayModeWidget->hide();
    connect(m_displayModeWidget, &DisplayModeWidget::selected, this, &TitleBarView::onLayoutSelected);
    connect(m_layout, &QToolButton::clicked, this, &TitleBarView::on_toolButtonLayoutType_clicked);
    if (QUIService* ui = QUIService::getInstance())
        connect(ui, &QUIService::dualMonitorEnabledBtnClicked, this, &TitleBarView::onDualMonitorEnabled);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TitleBarView::tick);
}

QString TitleBarView::elapsedText(qint64 elapsed, int roomMode, const QString& suffix)
{
    const bool ahead = elapsed < 0;
    const qint64 e = ahead ? -elapsed : elapsed;
    QString prefix;
    if (ahead)
        prefix = roomMode == 2 ? tr("Start in:") : tr("Meeting Start in:");
    else
        prefix = roomMode == 2 ? tr("Started:") : tr("Meeting Started:");
    auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (e < 3600) return QStringLiteral("%1 %2:%3%4").arg(prefix, two(e / 60), two(e % 60), suffix);
    return QStringLiteral("%1 %2:%3:%4%5")
        .arg(prefix, two(e / 3600), two((e / 60) % 60), two(e % 60), suffix);
}

namespace {

// Long names are cut to 15 characters and an ellipsis.
QString shortName(const QString& name)
{
    return name.size() < 16 ? name : name.left(15) + QStringLiteral("...");
}

}  // namespace

void TitleBarView::setSubject(const QString& subject)
{
    m_subjectText = subject;
    if (m_roomStartMs == 0) m_subject->setText(subject);
}

QString TitleBarView::detailText() const
{
    return m_subject->text();
}

void TitleBarView::enterBreakoutRoom(int, const QString& name, qint64 startedMs)
{
    if (name.isEmpty()) {
        m_roomStartMs = 0;
        m_subject->setText(m_subjectText);
    } else {
        m_roomStartMs = startedMs > 0 ? startedMs : QDateTime::currentMSecsSinceEpoch();
        updateBreakoutRoomName(name);
    }
    if (m_timer->isActive()) tick();
}

void TitleBarView::updateBreakoutRoomName(const QString& name)
{
    m_subject->setText(shortName(name));
}

void TitleBarView::onMeetingStarted()
{
    if (m_startTime == 0) m_startTime = QDateTime::currentSecsSinceEpoch();
    tick();
    m_timer->start();
    if (m_road.roomMode) updateMeetingModeText(m_road.roomMode());
}

void TitleBarView::onFullScreenStateChanged(bool full)
{
    m_fullScreen->setChecked(full);
    m_fullScreen->setText(full ? tr("Exit Full Screen") : tr("Full Screen"));
    if (!full && m_road.roomMode)
        updateVideoLayoutText(Singleton<AppData>::instance()->GetInitalLayoutByRoomMode(m_road.roomMode()));
}

void TitleBarView::updateVideoLayoutText(int layout)
{
    m_layout->setText(tr("View"));
    m_layout->setProperty("layout", layout == 1 ? QStringLiteral("speaker") : QStringLiteral("grid"));
    QMetaObject::invokeMethod(m_displayModeWidget, "on_layoutMode_changed", Qt::QueuedConnection, Q_ARG(int, layout));
    updateStyle(m_layout);
    m_displayModeWidget->hide();
    m_displayModeWidget->raise();
}

void TitleBarView::updateMeetingModeText(int roomMode)
{
    if (roomMode == 2) {
        m_layout->hide();
    } else {
        m_layout->setVisible(!(m_road.isDualScreenEnabled && m_road.isDualScreenEnabled()));
        updateVideoLayoutText(Singleton<AppData>::instance()->GetInitalLayoutByRoomMode(roomMode));
    }
}

void TitleBarView::handleShareStatusChanged(int status, const QString&)
{
    if (status == 4) {
        updateVideoLayoutText(1);
        m_layout->setProperty("layout", QStringLiteral("sp_disabled"));
        m_layout->setEnabled(false);
    } else if (status == 3 || status == 5) {
        updateVideoLayoutText(Singleton<AppData>::instance()->preferredVideoLayout);
        m_layout->setEnabled(true);
    }
    updateStyle(m_layout);
    if (status != 3 || !m_road.recordAppMode || !m_road.roomMode) return;
    // Our share's end brings the room mode back to the meeting record's.
    const std::optional<int> appMode = m_road.recordAppMode();
    if (!appMode || *appMode == m_road.roomMode()) return;
    emit modeChanged(*appMode, m_road.roomModeSynced && m_road.roomModeSynced());
    updateMeetingModeText(*appMode);
}

void TitleBarView::onRecvModeChanged(int roomMode, bool imposed)
{
    if (!imposed) return;
    emit modeChanged(roomMode, true);
    updateMeetingModeText(roomMode);
    if (m_skinDlg) m_skinDlg->hide();
}

void TitleBarView::onDualMonitorEnabled(bool enabled)
{
    if (enabled) {
        m_layout->hide();
        return;
    }
    m_layout->setVisible(m_road.roomMode && m_road.roomMode() == 1);
    updateVideoLayoutText(Singleton<AppData>::instance()->preferredVideoLayout);
}

void TitleBarView::on_toolButtonLayoutType_clicked()
{
    if (m_displayModeWidget->isVisible()) {
        m_displayModeWidget->hide();
        return;
    }
    const QPoint g = m_layout->mapToGlobal(QPoint(0, 0));
    const int y = g.y() + m_layout->height() + 10;
    m_displayModeWidget->move(g.x() + m_layout->width() - m_displayModeWidget->width(), y);
    m_displayModeWidget->show();
    // Its width is known once shown: right edges aligned again, and once more when it has settled.
    m_displayModeWidget->move(g.x() + m_layout->width() - m_displayModeWidget->width(), y);
    QTimer::singleShot(100, m_displayModeWidget, [this, g, y] {
        m_displayModeWidget->move(g.x() + m_layout->width() - m_displayModeWidget->width(), y);
    });
}

void TitleBarView::onLayoutSelected(int layout)
{
    ConferenceManager::getInstance()->outputLog(
        3, QStringLiteral("[%1], mode:%2.").arg(QStringLiteral("onLayoutSelected")).arg(layout));
    if (m_road.isViewOtherSharing && m_road.isViewOtherSharing()) {
        ConferenceManager::getInstance()->outputLog(
            3, QStringLiteral("[%1], is viewing other sharing,return.").arg(QStringLiteral("onLayoutSelected")));
        return;
    }
    Singleton<AppData>::instance()->preferredVideoLayout = layout;
    emit layoutChanged(layout);
    updateVideoLayoutText(layout);
}

void TitleBarView::showMeetingTime(bool show)
{
    m_time->setVisible(show);
}

void TitleBarView::reInit()
{
    m_timer->stop();
    m_startTime = 0;
    m_time->clear();
}

QString TitleBarView::timeText() const
{
    return m_time->text();
}

void TitleBarView::tick()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (m_roomStartMs != 0) {
        const qint64 e = qMax<qint64>(0, now - m_roomStartMs / 1000);
        auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        m_time->setText(e < 3600 ? QStringLiteral("%1 %2:%3").arg(tr("Discuss Started:"), two(e / 60), two(e % 60))
                                 : QStringLiteral("%1 %2:%3:%4")
                                       .arg(tr("Discuss Started:"), two(e / 3600), two((e / 60) % 60), two(e % 60)));
        return;
    }
    m_time->setText(elapsedText(now - m_startTime, ConferenceManager::getInstance()->roomMode()));
}

void TitleBarView::meetingModeItemSelected(int menuId)
{
    ConferenceManager::getInstance()->outputLog(
        3, QStringLiteral("[%1], menuId:%2.").arg(QStringLiteral("meetingModeItemSelected")).arg(menuId));
    const int mode = menuId == 605 ? 2 : 1;
    if (mode == m_road.roomMode()) return;
    const bool sync = m_road.isMeHost() && m_road.askSyncMode(window());
    if (!m_road.isInMeeting()) return;
    m_road.changeRoomMode(mode, sync);
    emit modeChanged(mode, sync);
    if (m_skinDlg) m_skinDlg->hide();
}

void TitleBarView::on_toolButtonMore_clicked()
{
    if (isFastClick(m_more, 300)) return;
    m_road.showMoreMenu(this, m_more->pos());
}

void TitleBarView::on_toolButtonSkin_clicked()
{
    if (!m_skinDlg) {
        m_skinDlg = m_road.makeSkinDialog(window());
        if (!m_skinDlg) return;
        connect(m_skinDlg, SIGNAL(selected(QString, bool)), this, SLOT(onSkinSelected(QString, bool)));
        m_skinDlg->hide();
    }
    m_skinDlg->showNormal();
    m_skinDlg->raise();
    setDialogCenter(m_skinDlg, window());
}

void TitleBarView::onMoreMenuClicked(QAction* action)
{
    if (!action) return;
    switch (action->property("id").toInt()) {
    case 604:
    case 605:
        meetingModeItemSelected(action->property("id").toInt());
        break;
    case 53:
    case 54:
        emit fullScreen(action->property("id").toInt() == 53);
        break;
    case 38:
        on_toolButtonSkin_clicked();
        break;
    default:
        break;
    }
}

void TitleBarView::onSkinSelected(const QString& image, bool allWhite)
{
    m_road.storeBackground(image);
    bool changed = false;
    QString path = image;
    if (m_road.roomMode() == 2) {
        changed = allWhite != m_road.backgroundAllWhite();
        // An all-white board paints the folder's own default picture.
        if (allWhite) path = QDir::cleanPath(QFileInfo(image).path() + QStringLiteral("/default"));
    }
    m_road.loadBackground(path, allWhite);
    m_road.skinChanged(image);
    if (changed) m_road.transparenceChanged(allWhite);
}
