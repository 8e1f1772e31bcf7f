/*
 * Runs the small frameless window that stays on top while the meeting is in float mode. The
 * constructor builds the form and settles in the mini mode (m_mode 0, talking line only);
 * enterMode takes in the gallery widget and shortly afterwards switches to the all mode (m_mode
 * 2), whose height resizeView works out from the layout controller. leaveMode hands the gallery
 * back and returns to mini. m_bInFloatMode is consulted by delayed callbacks, sizing and hover
 * handling alike, so the order in which it is set matters. The title bar appears on mouse entry
 * and goes after the mouse has left.
 */
#include "FloatModeView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

#include "AppData.h"
#include "ConferenceManager.h"
#include "ILayoutController.h"
#include "VideoContainer.h"
#include "VideoContainerManager.h"
#include "hubs/QUIService.h"
#include "hubs/RosterService.h"
#include "util/Singleton.h"
#include "util/Utils.h"
#include "window/TranslucentWindow.h"

namespace {

void log(int level, const QString& text)
{
    ConferenceManager::getInstance()->outputLog(level, text);
}

QString talkingText(const QString& names)
{
    // A translation with the marker, such as "talking:%1", gets the names put in; one without it
    // is returned unchanged, since arg would only warn about the missing marker.
    const QString format = QCoreApplication::translate("QApplication", "talking:");
    return format.contains(QLatin1String("%1")) ? format.arg(names) : format;
}

}  // namespace

FloatModeView::FloatModeView(QWidget* parent, int dpi)
    : ZUVWidgetExt(parent), m_dpi(dpi > 0 ? dpi : Singleton<AppData>::instance()->getDpiFromDeviceCaps())
{
    // Sizes are given for 96 dpi and scaled: at 120 dpi the heights are 147, 47 and 47 (cut down)
    // and the width is 283 (rounded up from 282.5).
    m_videoHeight = int(m_dpi * 118.0 / 96.0);
    m_talkingHeight = int(m_dpi * 38.0 / 96.0);
    m_titleHeight = int(m_dpi * 38.0 / 96.0);
    m_width = int(std::ceil(m_dpi * 226.0 / 96.0));
    // Everything below touches the child widgets, so the form has to exist first.
    buildForm();
    // An opaque window shaped by a mask, not a see-through one: the gallery it takes in from the
    // meeting window may hold native windows made there without an alpha channel, and those show
    // black inside a window that has one.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    m_btnTalking->hide();
    m_activeLayout->setContentsMargins(1, 1, 1, 1);
    setFixedWidth(m_width);
    m_labTalking->setFixedHeight(m_talkingHeight);
    m_titleView->setFixedHeight(m_titleHeight);
    ReloadStyleSheet(this, QStringLiteral(":/qss/%1.qss").arg(QStringLiteral("FloatModeView")), m_dpi);
    moveByDrag = true;
    m_titleView->hide();
    // Mouse-leave events go to the child under the cursor, so eventFilter has to watch these
    // children to notice the mouse going away. The casts give the braced list one element type.
    for (QWidget* w : {m_titleView, m_contentView, static_cast<QWidget*>(m_talkingFrame),
                       static_cast<QWidget*>(m_thumbnails), m_smallActive})
        w->installEventFilter(this);
    m_labTalking->setText(talkingText(QString()));
    if (QUIService* ui = QUIService::getInstance())
        connect(ui, &QUIService::SgnAeroStatusChanged, this, [this] {
            // Out of float mode the window has nothing to stand over the screen for.
            if (!m_bInFloatMode) return;
            show();
            activateWindow();
        });
    // The roster registry's signal, when the registry is installed.
    if (auto* roster = dynamic_cast<QObject*>(RosterService::getInstance());
        roster && roster->metaObject()->indexOfSignal("sig_userAudioStatusChanged(QString,bool,bool,bool)") >= 0)
        connect(roster, SIGNAL(sig_userAudioStatusChanged(QString, bool, bool, bool)), this,
                SLOT(onUserAudioStatusChanged(QString, bool, bool, bool)));
    m_line->hide();
    m_audioMute->hide();
    // Starts as muted until onUserAudioStatusChanged reports the real state. The text "true" and a
    // bool true both read as true through toBool.
    m_audioMute->setProperty("mute", QStringLiteral("true"));
    updateStyle(m_audioMute);
    // setChecked doesn't emit clicked, so the slot is called by hand and the button is ticked
    // separately.
    on_btnMiniMode_clicked();
    m_btnMini->setChecked(true);
}

FloatModeView::~FloatModeView()
{
    log(2, QStringLiteral("[%1]").arg(QStringLiteral("~FloatModeView")));
}

void FloatModeView::buildForm()
{
    if (objectName().isEmpty()) setObjectName(QStringLiteral("FloatModeView"));
    resize(250, 198);
    setWindowTitle(tr("Form"));
    // The content and title views are in no layout of the window; resizeEvent places them, and the
    // geometry given here is only provisional.
    m_contentView = new QWidget(this);
    m_contentView->setObjectName("contentView");
    m_contentView->setGeometry(0, 40, 241, 36);
    auto* content = new QVBoxLayout(m_contentView);
    content->setObjectName("verticalLayout_4");
    content->setSpacing(0);
    content->setContentsMargins(0, 0, 0, 0);

    m_talkingFrame = new QFrame(m_contentView);
    m_talkingFrame->setObjectName("talkingLabelFrame");
    auto* talking = new QHBoxLayout(m_talkingFrame);
    talking->setObjectName("horizontalLayout_3");
    talking->setSpacing(2);
    talking->setContentsMargins(10, 0, 2, 0);
    m_audioMute = new QToolButton(m_talkingFrame);
    m_audioMute->setObjectName("toolButtonAudioMute");
    m_line = new QFrame(m_talkingFrame);
    m_line->setObjectName("line");
    m_line->setFrameShape(QFrame::VLine);
    m_line->setMaximumHeight(20);
    m_labTalking = new QLabel(m_talkingFrame);
    m_labTalking->setObjectName("labTalking");
    // Participant names are shown as typed, even when they look like markup.
    m_labTalking->setTextFormat(Qt::PlainText);
    m_labTalking->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    talking->addWidget(m_audioMute);
    talking->addWidget(m_line);
    talking->addWidget(m_labTalking);
    content->addWidget(m_talkingFrame);

    m_smallActive = new QWidget(m_contentView);
    m_smallActive->setObjectName("smallActiveVideoContainer");
    m_smallActive->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_activeLayout = new QVBoxLayout(m_smallActive);
    m_activeLayout->setObjectName("verticalLayout_2");
    // This area and the thumbnails below share the spare height, but a hidden widget takes no
    // room, so the one being shown gets all of it.
    content->addWidget(m_smallActive, 1);

    m_thumbnails = new QFrame(m_contentView);
    m_thumbnails->setObjectName("thumbnailVideoContainer");
    m_thumbnails->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_thumbLayout = new QVBoxLayout(m_thumbnails);
    m_thumbLayout->setObjectName("verticalLayout_5");
    m_thumbLayout->setSpacing(0);
    m_thumbLayout->setContentsMargins(0, 0, 0, 0);
    content->addWidget(m_thumbnails, 1);

    m_titleView = new QWidget(this);
    m_titleView->setObjectName("titleView");
    m_titleView->setGeometry(0, 0, 251, 31);
    auto* title = new QHBoxLayout(m_titleView);
    title->setObjectName("horizontalLayout_2");
    title->setContentsMargins(10, 0, 4, 0);
    m_labTitle = new QLabel(tr("Participants(1)"), m_titleView);
    m_labTitle->setObjectName("labTitle");
    title->addWidget(m_labTitle, 1);
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName("horizontalLayout");
    buttons->setSpacing(8);
    // A button group is exclusive by default: ticking one mode button, from code too, unticks the
    // others.
    auto* group = new QButtonGroup(this);
    group->setObjectName("buttonGroup");
    auto button = [&](const char* name, const QString& tip) {
        auto* b = new QPushButton(m_titleView);
        b->setObjectName(name);
        b->setCheckable(true);
        b->setToolTip(tip);
        buttons->addWidget(b);
        group->addButton(b);
        return b;
    };
    m_btnMini = button("btnMiniMode", tr("Hide video thumbnails"));
    m_btnTalking = button("btnTalking", tr("Show active speaker only"));
    m_btnAll = button("btnAll", tr("Show attendee list"));
    title->addLayout(buttons);
    connect(m_btnMini, &QPushButton::clicked, this, &FloatModeView::on_btnMiniMode_clicked);
    connect(m_btnAll, &QPushButton::clicked, this, &FloatModeView::on_btnAll_clicked);
    connect(m_audioMute, &QToolButton::clicked, this, &FloatModeView::on_toolButtonAudioMute_clicked);
}

void FloatModeView::setVideoViewManager(VideoContainerManager* pool)
{
    m_videoViewManager = pool;
    createActiveSpkView();
}

// Takes a container from the pool and moves it into the small active area. It may come away with
// nothing, so users of m_activeSpkView check it for null, and subscribeActiveSpkVideo tries again.
void FloatModeView::createActiveSpkView()
{
    if (!m_videoViewManager) return;
    m_activeSpkView = m_videoViewManager->getNormalContainer();
    if (!m_activeSpkView) return;
    m_activeLayout->addWidget(m_activeSpkView);
    m_activeSpkView->setVisible(true);
}

void FloatModeView::on_btnMiniMode_clicked()
{
    log(3, QStringLiteral("[%1]").arg(QStringLiteral("on_btnMiniMode_clicked")));
    m_mode = 0;
    m_talkingFrame->show();
    m_thumbnails->hide();
    m_smallActive->hide();
    const QRect g = geometry();
    setGeometry(g.x(), g.y(), g.width(), m_talkingHeight + m_titleHeight);
    // This call settles the height, as the limits left by the previous mode may have clamped
    // setGeometry. At 96 dpi it is 38 + 38 = 76 in float mode, where the title bar needs room, and
    // 38 + 2 = 40 outside it.
    setFixedHeight(m_talkingHeight + (m_bInFloatMode ? m_titleHeight : 2));
    if (m_activeSpkView) m_activeSpkView->detachVideo();
}

void FloatModeView::on_btnAll_clicked()
{
    log(3, QStringLiteral("[%1]").arg(QStringLiteral("on_btnAll_clicked")));
    m_mode = 2;
    // Sized before the thumbnails are shown and before sizeChanged is emitted, so listeners
    // receive the new height.
    resizeView();
    m_thumbnails->show();
    m_smallActive->hide();
    emit sizeChanged(QRect(0, 0, width(), height()));
    if (m_activeSpkView) m_activeSpkView->detachVideo();
}

void FloatModeView::resizeView()
{
    log(3, QStringLiteral("[%1]").arg(QStringLiteral("resizeView")));
    // n is the number of views on a page and m the margin above and below them, wider once there
    // are several pages. Without a controller, one view and the small margin are assumed.
    int n = 1, m = 8;
    if (m_layoutController) {
        n = m_layoutController->getViewsInPage();
        if (n <= 0) n = 1;
        m = m_layoutController->getTotalPages() >= 2 ? 32 : 8;
    }
    const float s = dpiScale;
    // Two margins, the talking and title lines, n videos and 12 between neighbours. At 96 dpi with
    // dpiScale 1, three views on a single page: 16 + 76 + 354 + 24 = 470; with two pages the
    // margins are 64 and the height 518.
    const int h = int(2 * (m * s) + (m_talkingHeight + m_titleHeight + n * m_videoHeight) + (n - 1) * (s * 12));
    log(3, QStringLiteral("[%1]count%2,h:%3.").arg(QStringLiteral("resizeView")).arg(n).arg(h));
    const QRect g = geometry();
    setGeometry(g.x(), g.y(), g.width(), h);
    resize(g.width(), h);
    // The former fixed height still limits the two calls above; only this one lifts it and brings
    // the window to h.
    setFixedHeight(h);
    update();
}

void FloatModeView::enterMode(QWidget* gallery)
{
    log(3, QStringLiteral("enterMode"));
    // Tests the state from before this call: a window already floating in the all mode keeps its
    // layout and needs no second switch.
    if (!(m_bInFloatMode && m_mode == 2))
        QTimer::singleShot(100, this, [this] {
            // Float mode may have been left during the delay; switching then would blow up a
            // window that is back in mini mode.
            if (!m_bInFloatMode) return;
            on_btnAll_clicked();
            m_btnAll->setChecked(true);
        });
    m_bInFloatMode = true;
    // Adding the gallery to the layout makes it a child of m_thumbnails. Entering again while it
    // is there doesn't add it twice, and installing the filter again only moves it to the front.
    if (gallery && m_thumbLayout->count() == 0) m_thumbLayout->addWidget(gallery);
    if (gallery) gallery->installEventFilter(this);
    m_speakerUid = ConferenceManager::getInstance()->selfUserId();
    subscribeActiveSpkVideo(m_speakerUid);
}

void FloatModeView::leaveMode(QWidget* gallery)
{
    log(3, QStringLiteral("leaveMode"));
    // Cleared before the switch to mini below, which reads it to choose the height without the
    // title bar.
    m_bInFloatMode = false;
    if (gallery) {
        gallery->removeEventFilter(this);
        // Taking it out of the layout doesn't change its parent: the gallery stays a child of
        // m_thumbnails, and would be destroyed with it, until it is given a new one.
        m_thumbLayout->removeWidget(gallery);
    }
    on_btnMiniMode_clicked();
    m_btnMini->setChecked(true);
    m_titleView->hide();
    if (m_activeSpkView) m_activeSpkView->detachVideo();
}

void FloatModeView::subscribeActiveSpkVideo(const QString& uid)
{
    if (uid.isEmpty()) return;
    if (!m_activeSpkView) {
        log(3, QStringLiteral("[%1]speaker container is null").arg(QStringLiteral("subscribeActiveSpkVideo")));
        createActiveSpkView();
        if (!m_activeSpkView) {
            log(3, QStringLiteral("[%1]speaker container is null").arg(QStringLiteral("subscribeActiveSpkVideo")));
            return;
        }
    }
    // Neither the mini nor the all mode shows the speaker's own video.
}

void FloatModeView::onUserLeft(const QString& uid)
{
    // Only the user whose video the container holds matters; the local user then takes the
    // speaker's place.
    if (!m_activeSpkView || m_activeSpkView->userId() != uid) return;
    m_speakerUid = ConferenceManager::getInstance()->selfUserId();
    subscribeActiveSpkVideo(m_speakerUid);
}

void FloatModeView::onUserVideoRemoved(const QString& uid, const QString&)
{
    onUserLeft(uid);
}

void FloatModeView::on_toolButtonAudioMute_clicked()
{
    log(3, QStringLiteral("on_toolButtonAudioMute_clicked"));
    if (isFastClick(m_audioMute, 300)) return;
    // Asks for the opposite of the state shown. The property isn't touched here: it changes when
    // onUserAudioStatusChanged reports the result, so the button shows what really happened.
    ConferenceManager::getInstance()->muteLocalMicrophone(!m_audioMute->property("mute").toBool(), false);
}

void FloatModeView::onRezieFloatView()
{
    log(3, QStringLiteral("[%1]mode:%2").arg(QStringLiteral("onRezieFloatView")).arg(m_mode));
    // Hidden or in mini mode nothing has to be done, as on_btnAll_clicked works out the size again
    // when the all mode comes up.
    if (isVisible() && m_mode == 2) resizeView();
}

void FloatModeView::onParticipantCountChanged()
{
    log(3, QStringLiteral("[%1]mode:%2").arg(QStringLiteral("onParticipantCountChanged")).arg(m_mode));
    // The text is looked up under the "BottomBar" context, so its translation is that context's
    // entry and not one of this class.
    m_labTitle->setText(QCoreApplication::translate("BottomBar", "Participants(%1)")
                            .arg(ConferenceManager::getInstance()->getParticipantsCount()));
}

void FloatModeView::onSlotSpeakerChanged(const QString& strFirstUid, const QString& names)
{
    // Passing all arguments in one call replaces the markers in a single pass, so a name
    // containing "%3" isn't expanded itself.
    log(3, QStringLiteral("[%1]speaker name:%2,uid:%3.").arg(QStringLiteral("onSlotSpeakerChanged"), names, strFirstUid));
    const QString text = talkingText(names);
    // The label gets the text cut to its current width, the tool tip the whole of it.
    m_labTalking->setText(m_labTalking->fontMetrics().elidedText(text, Qt::ElideRight, m_labTalking->width()));
    m_labTalking->setToolTip(PlainToolTip(text));
    // Without a uid only the text changes and the last speaker is kept.
    if (strFirstUid.isEmpty()) return;
    m_speakerUid = strFirstUid;
    subscribeActiveSpkVideo(m_speakerUid);
}

void FloatModeView::onUserAudioStatusChanged(const QString& uid, bool muted, bool, bool)
{
    // The button stands for the local microphone, so other participants' changes are ignored.
    if (!ConferenceManager::getInstance()->isMySelf(uid)) return;
    m_audioMute->setProperty("mute", muted);
    updateStyle(m_audioMute);
}

void FloatModeView::showEvent(QShowEvent* event)
{
    setAttribute(Qt::WA_Mapped);
    // The native handle is needed for the signal, hence the connection here and not in the
    // constructor; the flag keeps later shows from connecting again. The repaint waits half a
    // second after a change of screen.
    if (m_bFirstShow && windowHandle())
        connect(windowHandle(), &QWindow::screenChanged, this,
                [this] { QTimer::singleShot(500, this, [this] { update(); }); });
    m_bFirstShow = false;
    ZUVWidgetExt::showEvent(event);
}

void FloatModeView::enterEvent(QEnterEvent* event)
{
    if (m_bInFloatMode) {
        m_titleView->show();
        activateWindow();
    }
    ZUVWidgetExt::enterEvent(event);
}

void FloatModeView::resizeEvent(QResizeEvent* event)
{
    m_titleView->setGeometry(0, 0, width(), m_titleHeight);
    // In float mode the content starts 4 pixels under the title bar: at 96 dpi and height 470 it
    // runs from 34 to 466. The flag is only applied here, so entering or leaving float mode relies
    // on the height change that comes with it.
    if (m_bInFloatMode)
        m_contentView->setGeometry(0, m_titleHeight - 4, width(), height() - m_titleHeight);
    else
        m_contentView->setGeometry(0, 0, width(), height());
    log(3, QStringLiteral("[%1]x:%2,y:%3,w:%4,h:%5.")
               .arg(QStringLiteral("resizeEvent"))
               .arg(x())
               .arg(y())
               .arg(width())
               .arg(height()));
    // The title overlaps the content's top edge and must lie above it.
    m_titleView->raise();
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), 8, 8);
    // The mask doesn't follow the window's size; left from a smaller size it would cut off the
    // part that was added.
    setMask(zuv::platform::shapeOf(rounded, size()));
    ZUVWidgetExt::resizeEvent(event);
}

bool FloatModeView::eventFilter(QObject* watched, QEvent* event)
{
    // Leave also comes when the mouse merely crosses from one child to another, so nothing is
    // hidden yet; the delayed check looks at where the cursor has ended up. The event itself is
    // passed on, not consumed.
    if (event->type() == QEvent::Leave && m_titleView->isVisible())
        QTimer::singleShot(500, this, [this] { hideTitleWhenLeft(); });
    return ZUVWidgetExt::eventFilter(watched, event);
}

void FloatModeView::hideTitleWhenLeft()
{
    // The cursor is given in global coordinates, so both rectangles are mapped there too. If it is
    // still inside, the title stays until another Leave starts a new check.
    const QPoint cursor = QCursor::pos();
    const QRect view(mapToGlobal(QPoint(0, 0)), size());
    const QRect title(m_titleView->mapToGlobal(QPoint(0, 0)), m_titleView->size());
    if (!view.contains(cursor) && !title.contains(cursor)) m_titleView->hide();
}
