/*
 * Builds the large share or camera tile with its floating caption, and asks the meeting through
 * hooks that can be replaced. Binding runs from subscribe through the user setter, which fills in
 * name, avatar and caption, to the stream setter, which hands both ids to the render element. The
 * share flag and the camera-off flag have to be set before that, because the user setter picks
 * picture or avatar from them. Several participant events are queued to one slot that reads the
 * participant afresh, while share status changes go to the caption. The caption may live in
 * another widget's tree, so the tile holds it through a pointer that can turn null.
 */
#include "ShareContainer.h"

#include "analytics/SensorsDataInMeeting.h"
#include "UserVideoManager.h"

#include <zuvsdk/IParticipantInfo.h>
#include <zuvsdk/IVideoRenderElement.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "AppData.h"
#include "ConferenceManager.h"
#include "MacHelper.h"
#include "VideoContainer.h"
#include "labels/AvatarLabel.h"
#include "VideoLabelView.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {

void log(int level, const QString& text)
{
    ConferenceManager::getInstance()->outputLog(level, text);
}

// A null pointer becomes an empty string, so factsOf can copy each text field without a check of
// its own.
QString wideText(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

// Copies the fields into a value, so callers keep nothing that points into the meeting's object.
// An unknown participant arrives as a null pointer and leaves as nullopt.
std::optional<ShareParticipant> factsOf(ZUVSDK::IParticipantInfo* info)
{
    if (!info) return std::nullopt;
    ShareParticipant p;
    p.userId = wideText(info->getUserId());
    p.name = wideText(info->getUserName());
    p.avatarUrl = wideText(info->getAvatarUrl());
    p.meetingUid = wideText(info->getMeetingUid());
    p.screenTrack = wideText(info->getScreenVideoTrack());
    p.host = info->isHost();
    p.self = info->isMyself();
    p.hasAudio = info->isAudioPublished();
    p.audioMuted = info->isAudioMuted();
    return p;
}

// Looks the text up under the context "QApplication", not under the class context that tr() uses.
// The English text is the lookup key, so rewording it loses its translation.
QString app(const char* text)
{
    return QCoreApplication::translate("QApplication", text);
}

}  // namespace

ShareTileFacts& ShareTileFacts::current()
{
    // The initialisers are matched to the fields by position, so a new hook must go in at the same
    // place in the struct and here. A swap can compile unnoticed, since a bool converts to an int.
    // The object is handed out by mutable reference, hence callers test a hook before they use it.
    static ShareTileFacts facts{
        [](const QString& uid) {
            return factsOf(ConferenceManager::getInstance()->getParticipantById(uid.toStdWString()));
        },
        [] { return factsOf(ConferenceManager::getInstance()->getSharingUserInfo()); },
        [] { return ConferenceManager::getInstance()->getSharingStatus(); },
        [](int percent) { ConferenceManager::getInstance()->setShareVideoScaled(percent); },
        [] { return ConferenceManager::getInstance()->canFullscreenProjector(); },
        [](bool self) {
            // Read at call time, so role text installed in TileFacts after this object was built
            // still takes effect.
            const auto& role = TileFacts::current().roleText;
            return role ? role(self) : QString();
        },
        {},
        [](const char* event, const char* key, int value) {
            SensorsDataInMeeting::addEventValue(event, std::string(), key, value);
        }};
    return facts;
}

// Scales 60 pixels per 140 of height between a floor of 60 and a cap of 140. A height of 100 gives
// 60, 300 gives 18000 / 140 = 128, and from 327 upwards the result stays at 140.
int shareTileAvatarSize(int h)
{
    return 60 * h < 8400 ? 60 : std::min(60 * h / 140, 140);
}

// Counts UTF-16 units: a name of 30 passes unchanged, one of 31 comes back as 30 units plus three
// dots, 33 in total.
QString shareCaptionName(const QString& name)
{
    return name.size() > 30 ? name.left(30) + QStringLiteral("...") : name;
}

// --- caption bar -------------------------------------------------------------------------------

ShareLabelView::ShareLabelView(QWidget* parent) : QWidget(parent)
{
    setObjectName("ShareLabelView");
    auto* outer = new QHBoxLayout(this);
    // The layout dictates the widget's size, so the bar shrinks and grows with its text instead of
    // being stretched by its parent.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new QFrame(this);
    m_frame->setObjectName("frame");
    outer->addWidget(m_frame);
    auto* inner = new QHBoxLayout(m_frame);
    inner->setSpacing(8);
    inner->setContentsMargins(8, 0, 3, 0);
    m_labShareInfo = new QLabel(tr("TextLabel"), m_frame);
    m_labShareInfo->setObjectName("labShareInfo");
    m_labShareInfo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Names come from participants; plain text keeps markup inside a name from being rendered.
    m_labShareInfo->setTextFormat(Qt::PlainText);
    m_labShareInfo->setAlignment(Qt::AlignCenter);
    m_lineA = new QFrame(m_frame);
    m_lineA->setObjectName("lineA");
    m_lineA->setFrameShape(QFrame::VLine);
    m_lineA->setFrameShadow(QFrame::Plain);
    m_toolButtonZoom = new QToolButton(m_frame);
    m_toolButtonZoom->setObjectName("toolButtonZoom");
    m_toolButtonZoom->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolButtonZoom->setCursor(Qt::PointingHandCursor);
    inner->addWidget(m_labShareInfo);
    inner->addWidget(m_lineA);
    inner->addWidget(m_toolButtonZoom);
    connect(m_toolButtonZoom, &QToolButton::clicked, this, &ShareLabelView::on_toolButtonZoom_clicked);
    // Has to come last, since it writes to the frame and the zoom button created above.
    resetScaleStatus();
}

// Resets the bar's own display and index and sends nothing to the meeting; subscribe sends the
// matching scale of 0 itself.
void ShareLabelView::resetScaleStatus()
{
    log(2, QStringLiteral("[%1]:set checked false.").arg("resetScaleStatus"));
    m_zoomIndex = 0;
    m_toolButtonZoom->setText(app("AutoFit window"));
    // A style sheet does not pick up a changed dynamic property by itself, so the style is
    // refreshed right after it.
    m_frame->setProperty("pause", m_shareStatus == 7);
    updateStyle(m_frame);
}

void ShareLabelView::setShareStatus(int status, const QString& uid, const QString& name)
{
    m_uid = uid;
    // Stored before the switch because updateUserName and resetScaleStatus both read it to tell a
    // paused share from a running one.
    m_shareStatus = status;
    switch (status) {
        // Statuses 3 and 5 return the zoom to fit-window and leave the old name in the label.
        // Statuses 4 and 8 show a running share, 7 a paused one, and other values are just stored.
        case 3:
        case 5:
            log(2, QStringLiteral("[%1]:set checked false.").arg("setShareStatus"));
            resetScaleStatus();
            break;
        case 4:
        case 8:
            updateUserName(name);
            m_frame->setProperty("pause", false);
            break;
        case 7:
            updateUserName(name);
            m_frame->setProperty("pause", true);
            break;
        default:
            break;
    }
    updateStyle(m_frame);
    resize(sizeHint());
}

// Words the caption by the stored status, so the status must be current before the call. While
// paused, the separator and the zoom button disappear, which changes the width and makes the final
// resize necessary.
void ShareLabelView::updateUserName(const QString& name)
{
    const QString shown = shareCaptionName(name);
    const bool paused = m_shareStatus == 7;
    // The template is translated first and the name put in afterwards; the other way round, the
    // lookup key would contain the name and match no translation.
    m_labShareInfo->setText((paused ? app("%1 pause sharing") : app("%1 is sharing")).arg(shown));
    m_lineA->setVisible(!paused);
    m_toolButtonZoom->setVisible(!paused);
    resize(sizeHint());
}

// The stored id may carry the screen-cast prefix, so idOfUser accepts both forms. After a share
// has ended the stored id is empty and no rename matches.
void ShareLabelView::updateUserName(const QString& uid, const QString& name)
{
    if (idOfUser(m_uid, uid)) updateUserName(name);
}

void ShareLabelView::setZoomBtnEnabled(bool enabled)
{
    m_toolButtonZoom->setEnabled(enabled);
}

void ShareLabelView::on_toolButtonZoom_clicked()
{
    // The button's position is relative to the frame, but the frame sits at the origin of this
    // widget with zero margins, so both share coordinates. The menu point is the button's lower
    // left corner.
    const QPoint point = mapToGlobal(m_toolButtonZoom->pos()) + QPoint(0, m_toolButtonZoom->height());
    if (ShareTileFacts::current().showZoomMenu)
        ShareTileFacts::current().showZoomMenu(this, m_toolButtonZoom, point, m_zoomIndex);
    m_toolButtonZoom->update();
}

// Takes the chosen entry from the action's "id" property. An action without that property reads as
// 0, matches no row and changes nothing.
void ShareLabelView::onMoreMenuClicked(QAction* action)
{
    if (!action) return;
    const int id = action->property("id").toInt();
    // The ids must stay consecutive from 617, because the index is the id minus 617: id 619
    // becomes index 2, is sent as 100 percent and shows "100%". Id 617 sends 0, which stands for
    // fitting the window.
    static const struct {
        int id, percent;
        const char* text;
    } zooms[] = {{617, 0, nullptr}, {618, 50, "50%"},   {619, 100, "100%"},
                 {620, 150, "150%"}, {621, 200, "200%"}, {622, 300, "300%"}};
    for (const auto& z : zooms) {
        if (z.id != id) continue;
        m_zoomIndex = id - 617;
        if (ShareTileFacts::current().setShareVideoScaled) ShareTileFacts::current().setShareVideoScaled(z.percent);
        m_toolButtonZoom->setText(z.text ? QString::fromLatin1(z.text) : app("AutoFit window"));
        return;
    }
}

// --- the tile ----------------------------------------------------------------------------------

ShareContainer::ShareContainer(int elementType, QWidget* parent) : IVideoContainer(parent)
{
    setObjectName("ShareContainer");
    setWindowTitle(tr("ActiveVideoContainer"));
    resize(400, 300);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1a, 0x1a, 0x1a));
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_borderFrame = new QFrame(this);
    m_borderFrame->setObjectName("borderFrame");
    layout->addWidget(m_borderFrame);
    m_widgetAvatar = new QWidget(m_borderFrame);
    m_widgetAvatar->setObjectName("widgetAvatar");
    m_widgetAvatar->setGeometry(1, 1, 211, 131);
    m_iconAvatar = new AvatarLabel(m_widgetAvatar);
    m_iconAvatar->setObjectName("iconAvatar");
    m_iconAvatar->setGeometry(80, 60, 53, 16);
    m_iconAvatar->setAlignment(Qt::AlignCenter);
    m_widgetVideo = new QWidget(m_borderFrame);
    m_widgetVideo->setObjectName("widgetVideo");
    m_widgetVideo->setGeometry(140, 180, 120, 80);

    // Runs before the render element exists, so here it sets just the pane geometry and the avatar
    // flag.
    setRenderDataType(2);
    m_videoLabelView = new VideoLabelView(this);
    m_videoLabelView->setFixedWidth(200);
    m_videoLabelView->hide();
    // Without a meeting window the caption rides on the tile itself.
    QWidget* content = Singleton<AppData>::instance()->contentWidget;
    m_shareLabelView = new ShareLabelView(content ? content : this);
    m_shareLabelView->hide();
    // Watching the caption lets a change of its width reach eventFilter, which centres it again.
    m_shareLabelView->installEventFilter(this);
    m_btnProjector = new QPushButton(this);
    m_btnProjector->setObjectName("btnProjector");
    m_btnProjector->setFixedSize(24, 24);
    m_btnProjector->hide();
    connect(m_btnProjector, SIGNAL(clicked()), this, SLOT(on_btnProjector_clicked()));
    // The cast gives the list a single element type; without it the loop would not compile. The
    // panes cover the tile, so mouse entry has to be watched on them too.
    for (QWidget* w : {m_widgetVideo, m_widgetAvatar, static_cast<QWidget*>(m_borderFrame)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    installEventFilter(this);
    setMouseTracking(true);
    // Closing the tile deletes it, so it must live on the heap and its address must not be used
    // after close().
    setAttribute(Qt::WA_DeleteOnClose);

    if (VideoElementFactory::current().create)
        m_render = VideoElementFactory::current().create(elementType, m_widgetVideo);
    // The render element of this system is a widget painting frames; it fills the video pane.
    m_renderWidget = dynamic_cast<QWidget*>(m_render);
    // An element that is not a widget, or no element at all, leaves this pointer null, and the
    // later geometry calls are skipped.
    if (m_renderWidget) {
        // The factory may return a widget with another parent; the geometry set later assumes
        // coordinates of the video pane.
        if (m_renderWidget->parentWidget() != m_widgetVideo) m_renderWidget->setParent(m_widgetVideo);
        m_renderWidget->setMouseTracking(true);
        m_renderWidget->installEventFilter(this);
    }
    MacHelper::makeWidgetWithLayer(this);
}

ShareContainer::~ShareContainer()
{
    log(3, QStringLiteral("[%1],in.").arg("~ShareContainer"));
    // The caption belongs to the background widget and goes with it.
    if (m_render && VideoElementFactory::current().destroy) {
        // Detached first, so that the factory alone ends the element. As a child it would also be
        // deleted along with the video pane.
        if (m_renderWidget) m_renderWidget->setParent(nullptr);
        VideoElementFactory::current().destroy(m_render);
    }
}

// Switches the tile to another stream in a fixed order: lower the old stream, bind the user, bind
// the stream, raise the new one. The share flag decides whether the last step runs, so
// setShareVideo belongs before this call.
void ShareContainer::subscribe(const QString& uid, const QString& streamId)
{
    log(3, QStringLiteral("[%1],uid:%2,streamid:%3.").arg("subscribe", uid, streamId));
    auto& f = VideoElementFactory::current();
    // Must precede the setters, which overwrite the ids of the stream being left.
    if (!m_uid.isEmpty() && !m_streamId.isEmpty() && f.setStreamType) f.setStreamType(m_uid, m_streamId, 1, 160, 120);
    // Compared now for the same reason; after the setters both sides would be equal.
    const bool changed = uid != m_uid || streamId != m_streamId;
    // The user goes first because the stream setter subscribes with whatever user id is stored at
    // that moment.
    setCurrentRenderUserId(uid);
    setCurrentRenderStreamId(streamId);
    if (!m_bIsShareVideo && !m_uid.isEmpty() && !m_streamId.isEmpty() && f.setStreamType)
        f.setStreamType(m_uid, m_streamId, 0, 1920, 1080);
    // Zoom belongs to one shared screen. Binding the same user and stream again keeps the chosen
    // zoom, while a new one starts at fit-window in both the meeting and the caption.
    if (changed && m_shareLabelView) {
        if (ShareTileFacts::current().setShareVideoScaled) ShareTileFacts::current().setShareVideoScaled(0);
        m_shareLabelView->resetScaleStatus();
    }
}

// Brings the element in line with the stored ids. An empty user, an empty stream id or the id "0"
// means there is nothing to show and ends the subscription.
void ShareContainer::subscribeElement()
{
    auto* normal = dynamic_cast<ZUVSDK::INormalVideoRenderElement*>(m_render);
    if (!normal) return;
    if (m_uid.isEmpty() || isNoCameraId(m_streamId)) {
        normal->unsubscribe(nullptr);
        return;
    }
    // Named strings keep the buffers behind c_str() alive during the call.
    const std::wstring uid = m_uid.toStdWString(), did = m_streamId.toStdWString();
    normal->subscribe(uid.c_str(), did.c_str());
}

// Keeps the user id and drops the stream. The id is cleared before subscribeElement, which reads
// the empty value as the order to unsubscribe.
void ShareContainer::unsubscribe()
{
    log(3, QStringLiteral("[%1],uid:%2,streamid:%3.").arg("unsubscribe", m_uid, m_streamId));
    m_streamId = QString();
    subscribeElement();
    setRenderDataType(2);
    // The next camera bound to this tile starts with the avatar unless setVideoOff(false) comes
    // first.
    m_bVideoOff = true;
}

void ShareContainer::setFrameDropEnabled(bool enabled)
{
    if (m_render) m_render->setFrameDropEnabled(enabled);
}

// Type 2 asks the element to draw the avatar, other values let it draw the picture. The video pane
// stays visible in both cases and the avatar pane hidden, since the element paints the avatar
// itself.
void ShareContainer::setRenderDataType(int type)
{
    m_widgetVideo->show();
    m_widgetAvatar->hide();
    m_avatarShown = type == 2;
    if (m_render) m_render->showAvatar(type == 2);
    // Leaves a two-pixel edge on each side: a tile of 400 by 300 gives a pane of 396 by 296.
    const QRect inner(2, 2, width() - 4, height() - 4);
    m_widgetVideo->setGeometry(inner);
    m_widgetAvatar->setGeometry(inner);
    // The element is a child of the pane, so its origin is 0,0 and not 2,2.
    if (m_renderWidget) m_renderWidget->setGeometry(0, 0, inner.width(), inner.height());
}

// Fills the tile from the participant's current facts but does not touch the subscription; the
// element follows when the stream id is set.
void ShareContainer::setCurrentRenderUserId(const QString& uid)
{
    // Clears the stored id, so it has to run before the new one is assigned.
    reset();
    m_uid = uid;
    log(2, QStringLiteral("[%1]:attach user=%2.").arg("setCurrentRenderUserId", uid));
    const std::optional<ShareParticipant> p =
        ShareTileFacts::current().participant ? ShareTileFacts::current().participant(uid) : std::nullopt;
    // A user the meeting does not know keeps the cleared name bar and shows the avatar; the id
    // stays stored for later events.
    if (!p) {
        setRenderDataType(2);
        log(3, QStringLiteral("[%1]:attach user=%2, end.").arg("setCurrentRenderUserId", uid));
        return;
    }
    const std::wstring wname = p->name.toStdWString();
    if (m_render) m_render->setIsSharing(m_bIsShareVideo, wname.c_str());
    if (m_shareLabelView) {
        // Zoom applies to a share received from somebody else, so it is disabled for a camera and
        // for one's own share.
        m_shareLabelView->setZoomBtnEnabled(m_bIsShareVideo && !p->self);
        log(3, QStringLiteral("[%1]:share label view visible:%2 && %3.")
                   .arg("setCurrentRenderUserId")
                   .arg(int(m_bIsShareVideo))
                   .arg(int(!p->self)));
    }
    if (m_bIsShareVideo) {
        setRenderDataType(1);
        if (m_shareLabelView) {
            const int status = ShareTileFacts::current().sharingStatus ? ShareTileFacts::current().sharingStatus() : 0;
            // Sets the text and with it the width, which placeShareLabel below needs for centring.
            m_shareLabelView->setShareStatus(status, uid, p->name);
            // Nobody sees the caption of their own share.
            m_shareLabelView->setVisible(!p->self);
            placeShareLabel();
        }
    } else {
        log(3, QStringLiteral("[%1]:attach user=%2, videoon:%3.")
                   .arg("setCurrentRenderUserId", uid)
                   .arg(int(!m_bVideoOff)));
        setRenderDataType(m_bVideoOff ? 2 : 1);
    }
    // The picture by the meeting's id for the user, as the participant list keeps its cache.
    m_iconAvatar->setAvatarUrl(p->meetingUid, p->avatarUrl);
    updateNameLabel(p->name, p->self);
    if (m_render) m_render->setMicMute(p->audioMuted);
    m_videoLabelView->changeAudioStatus(p->audioMuted);
    m_videoLabelView->setAudioVisible(p->hasAudio);
    if (m_render) m_render->setHostIdentify(p->host);
    // The caption overlaps its sibling widgets and would otherwise be covered by those raised
    // later.
    if (m_shareLabelView) m_shareLabelView->raise();
    log(3, QStringLiteral("[%1],is enabled:%2.").arg("setCurrentRenderUserId").arg(int(isEnabled())));
    log(3, QStringLiteral("[%1]:attach user=%2, end.").arg("setCurrentRenderUserId", uid));
}

void ShareContainer::setCurrentRenderStreamId(const QString& streamId)
{
    m_streamId = streamId;
    if (ShareTileFacts::current().participant)
        if (const auto p = ShareTileFacts::current().participant(m_uid)) m_videoLabelView->setAudioVisible(p->hasAudio);
    subscribeElement();
}

// Clears name bar and user id but keeps the stream id, which the next stream setter replaces.
void ShareContainer::reset()
{
    log(3, QStringLiteral("[%1],uid:%2,streamid:%3.").arg("reset", m_uid, m_streamId));
    m_videoLabelView->reset();
    m_uid = QString();
    if (m_render) m_render->showAvatar(true);
}

// Leaves the same state as unsubscribe, but switches to the avatar before the stream is dropped.
void ShareContainer::detachRenderStreamId()
{
    log(3, QStringLiteral("[%1],uid:%2,streamid:%3.").arg("detachRenderStreamId", m_uid, m_streamId));
    setRenderDataType(2);
    m_streamId = QString();
    subscribeElement();
    m_bVideoOff = true;
}

// Records the kind of stream only; the picture and caption follow at the next user binding or
// share status change.
void ShareContainer::setShareVideo(bool share)
{
    log(2, QStringLiteral("[%1]:attach user=%2, streamid=%3,isShare=%4.")
               .arg("setShareVideo", m_uid, m_streamId)
               .arg(int(share)));
    m_bIsShareVideo = share;
}

// Updates caption and element for the current sharer without changing which stream is bound. It
// does not show a hidden caption; that happens when the user is bound.
void ShareContainer::handleShareStatusChanged(int status)
{
    if (status == 5) {
        if (m_shareLabelView) {
            m_shareLabelView->hide();
            // The empty uid detaches the caption from the former sharer, so later renames of that
            // person pass it by.
            m_shareLabelView->setShareStatus(5, QString(), QString());
        }
        return;
    }
    const std::optional<ShareParticipant> sharer =
        ShareTileFacts::current().sharingUser ? ShareTileFacts::current().sharingUser() : std::nullopt;
    // With no sharer known, or when the local user shares, there is no foreign share to caption.
    if (!sharer || sharer->self) return;
    if (m_bIsShareVideo) setRenderDataType(1);
    const std::wstring wname = sharer->name.toStdWString();
    if (m_render) m_render->setIsSharing(m_bIsShareVideo, wname.c_str());
    if (m_shareLabelView) m_shareLabelView->setShareStatus(status, sharer->userId, sharer->name);
}

// Keeps name bar, accessible name and element in step. The bar gets name and role separately, the
// element one joined string, and the accessible name omits the role.
void ShareContainer::updateNameLabel(const QString& name, bool self)
{
    const QString role = ShareTileFacts::current().roleText ? ShareTileFacts::current().roleText(self) : QString();
    m_videoLabelView->setUserName(name, role);
    // A screen reader names the view for the person it shows, as a tile is named.
    setAccessibleName(name);
    const std::wstring text = (name + role).toStdWString();
    if (m_render) m_render->setUserName(text.c_str());
}

void ShareContainer::onDpiChanged(int dpi)
{
    m_videoLabelView->onDPIChanged(dpi);
    updateGeometry();
}

// This view can report nothing but an unpin: the signal carries false and the usage event 0.
void ShareContainer::on_btnVideoPin_clicked()
{
    emit sigVideoPinned(false);
    if (ShareTileFacts::current().usageEvent)
        ShareTileFacts::current().usageEvent("com_meeting_change_voice_stimulation_pinned_status", "status", 0);
}

void ShareContainer::on_btnProjector_clicked()
{
    // The menu opens from the button's lower right corner, in global coordinates.
    const QPoint point = m_btnProjector->mapToGlobal(QPoint(0, 0)) + QPoint(m_btnProjector->width(), m_btnProjector->height());
    if (TileFacts::current().showMoreMenu)
        TileFacts::current().showMoreMenu(this, true, m_streamId, m_uid, m_btnProjector, point);
}

void ShareContainer::on_slot_micDeviceChanged(int value)
{
    m_videoLabelView->setAudioVisible(value != 0);
}

// Runs later than the event that caused it, so it reads the participant bound now, who may differ
// from the one bound when the event arrived. A participant who has left in the meantime is
// skipped.
void ShareContainer::onSlotStatusChanged(int kind)
{
    log(3, QStringLiteral("[%1]:uid=%2, event=%3.").arg("onSlotStatusChanged", m_uid).arg(kind));
    const std::optional<ShareParticipant> p =
        ShareTileFacts::current().participant ? ShareTileFacts::current().participant(m_uid) : std::nullopt;
    if (!p) return;
    switch (kind) {
        // Kinds 0 and 1, rename and host change, both alter the name text, as the role is part of
        // it. Kinds 2 and 6 fall through to the default and change nothing.
        case 0:
        case 1:
            updateNameLabel(p->name, p->self);
            break;
        case 4:
            m_videoLabelView->changeAudioStatus(p->audioMuted);
            if (m_render) m_render->setMicMute(p->audioMuted);
            m_videoLabelView->setAudioVisible(p->hasAudio);
            break;
        default:
            break;
    }
    log(3, QStringLiteral("[%1]:event=%2 end.").arg("onSlotStatusChanged").arg(kind));
}

// Queued, so the slot runs from the event loop of the tile's thread, and a call still pending when
// the tile is destroyed is dropped. The slot is found by its name and int argument; renaming it
// breaks this without a compile error.
void ShareContainer::postStatus(int kind)
{
    QMetaObject::invokeMethod(this, "onSlotStatusChanged", Qt::QueuedConnection, Q_ARG(int, kind));
}

// Posted whoever the event names; since the slot reads the shown participant again, an unrelated
// change writes the same label once more.
void ShareContainer::onHostChangeNotification(const QString&)
{
    postStatus(1);
}

void ShareContainer::onLowOrRaiseHandStatusChanged(const QString&, bool, bool)
{
    postStatus(2);
}

// The name bar is refreshed from the meeting through the queue, while the caption takes the passed
// name at once and compares it with its own stored id.
void ShareContainer::onUserNameChanged(const QString& uid, const QString& name)
{
    if (idOfUser(m_uid, uid)) postStatus(0);
    if (m_shareLabelView) m_shareLabelView->updateUserName(uid, name);
}

void ShareContainer::onUserAudioStatusChange(const QString& uid, bool, bool, bool)
{
    if (m_uid == uid) postStatus(4);
}

// Neither id is compared, so the caller must pass on events for the shown stream only. The flag is
// kept as well, because a later user binding chooses between picture and avatar by it.
void ShareContainer::onUserVideoStatusChange(const QString&, const QString&, bool videoOff)
{
    m_bVideoOff = videoOff;
    log(3, QStringLiteral("[%1]:video status changed, uid:%2, video:%3.")
               .arg("onUserVideoStatusChange", m_uid)
               .arg(int(!videoOff)));
    setRenderDataType(videoOff ? 2 : 1);
    if (!videoOff && VideoElementFactory::current().setStreamType)
        VideoElementFactory::current().setStreamType(m_uid, m_streamId, 0, 1920, 1080);
}

void ShareContainer::onUserTalkingStatusChange()
{
    postStatus(6);
}

void ShareContainer::onAudioVolumeIndication(const QString& uid, unsigned int volume, int)
{
    if (m_uid == uid && m_videoLabelView && m_render) m_render->setAudioVolume(int(volume));
}

void ShareContainer::placeShareLabel()
{
    QWidget* bk = Singleton<AppData>::instance()->contentWidget;
    if (!m_shareLabelView || !bk) return;
    // Centres the caption at the top: a background 1000 wide and a caption 240 wide give x = 500 -
    // 120 = 380.
    m_shareLabelView->move(bk->width() / 2 - m_shareLabelView->width() / 2, 0);
}

// Observes and consumes nothing itself; the base class decides whether an event stops here.
bool ShareContainer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
        case QEvent::Enter:
            if (ShareTileFacts::current().canFullscreenProjector && ShareTileFacts::current().canFullscreenProjector()) {
                m_btnProjector->show();
                m_btnProjector->raise();
            }
            break;
        case QEvent::Leave:
            // Moving from a pane onto the button sends Leave to the pane but not to the tile
            // around it. Hiding on a pane's Leave would take the button away as the mouse reaches
            // it.
            if (watched == this) m_btnProjector->hide();
            break;
        case QEvent::Resize:
            placeShareLabel();
            break;
        default:
            break;
    }
    return IVideoContainer::eventFilter(watched, event);
}

// Children are placed by hand, as the layout manages just the border frame. At 400 by 300 the
// projector button goes to x = 400 - 2 - 24 = 374, and the avatar of 128 pixels to x = 136 and y =
// 86 - 5 = 81.
void ShareContainer::resizeEvent(QResizeEvent* event)
{
    IVideoContainer::resizeEvent(event);
    updateGeometry();
    const int w = width(), h = height();
    m_videoLabelView->setGeometry(2, h - m_videoLabelView->height() - 2, w / 2, m_videoLabelView->height());
    m_btnProjector->move(w - 2 - m_btnProjector->width(), 2);
    const QRect inner(2, 2, w - 4, h - 4);
    m_widgetVideo->setGeometry(inner);
    m_widgetAvatar->setGeometry(inner);
    if (m_renderWidget) m_renderWidget->setGeometry(0, 0, inner.width(), inner.height());
    const int s = shareTileAvatarSize(h);
    m_iconAvatar->setFixedSize(s, s);
    m_iconAvatar->move((w - s) / 2, (h - s) / 2 - 5);
    update();
}
