#include "VideoContainer.h"

#include <QFrame>
#include <QPushButton>

#include <zuvsdk/IVideoRenderElement.h>

#include <QLabel>
#include <QMouseEvent>
#include <QTime>
#include <QTimer>

#include "AppData.h"
#include "ConferenceManager.h"
#include "hubs/RosterService.h"
#include "VideoLabelView.h"
#include "labels/AvatarLabel.h"
#include "buttons/ZUVMovieButton.h"
#include "util/Singleton.h"
#include "util/Utils.h"

VideoElementFactory& VideoElementFactory::current()
{
    static VideoElementFactory factory{
        [](int type, QWidget* host) {
            ZUVSDK::IVideoRenderElement* element = nullptr;
            ConferenceManager::getInstance()->createVideoElement(&element, type, host);
            return element;
        },
        [](ZUVSDK::IVideoRenderElement* element) {
            ConferenceManager::getInstance()->destroyVideoElement(element);
        },
        [](const QString& uid, const QString& streamId, int type, int w, int h) {
            ConferenceManager::getInstance()->setRemoteVideoStreamType(
                uid, streamId, ZUVSDK::REMOTE_VIDEO_STREAM_TYPE(type), w, h);
        },
        [](const QString& uid) { return ConferenceManager::getInstance()->isMySelf(uid); }};
    return factory;
}

int tileAvatarSize(int h)
{
    int s = 60 * h < 8400 ? 60 : std::min(60 * h / 140, 140);
    if (s >= h) s = h - 8;
    return s;
}

int tileStreamType(int w, int h)
{
    return (w < 400 || h < 400) ? 1 : 0;
}

VideoContainer::VideoContainer(int elementType, QWidget* parent) : IVideoContainer(parent)
{
    setObjectName("VideoContainer");
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x22, 0x22, 0x22));
    setPalette(pal);
    m_borderFrame = new QFrame(this);
    m_borderFrame->setObjectName("borderFrame");
    m_borderFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_borderFrame->setProperty("speakingProperty", QStringLiteral("0"));
    m_clickTimer = new QTimer(this);
    m_clickTimer->setSingleShot(true);
    m_clickTimer->setInterval(300);
    connect(m_clickTimer, &QTimer::timeout, this, &VideoContainer::dispatchClicks);
    m_avatar = new AvatarLabel(this);
    m_avatar->setObjectName("iconAvatar");
    m_avatar->setAlignment(Qt::AlignCenter);
    // The round picture stands on the tile itself, with no square behind it.
    m_avatar->setStyleSheet("background: transparent; color: white;");
    if (VideoElementFactory::current().create)
        m_element = VideoElementFactory::current().create(elementType, this);
    // The render element of this system is a widget painting frames; it fills the tile.
    m_elementWidget = dynamic_cast<QWidget*>(m_element);
    if (m_elementWidget && m_elementWidget->parentWidget() != this) m_elementWidget->setParent(this);
    m_label = new VideoLabelView(this);
    m_shareStatus = new QLabel(this);
    m_shareStatus->setObjectName("lbShareStatus");
    m_shareStatus->setTextFormat(Qt::PlainText);
    m_shareStatus->setAlignment(Qt::AlignCenter);
    m_shareStatus->setWordWrap(true);
    m_shareStatus->setTextInteractionFlags(Qt::NoTextInteraction);
    m_shareStatus->setContentsMargins(2, 2, 2, 2);
    m_shareStatus->setStyleSheet(QStringLiteral("color:white;"));
    m_shareStatus->setMouseTracking(true);
    m_shareStatus->hide();
    // The raised hand is drawn by the render element; this button stays hidden under the more button.
    m_btnHandup = new QPushButton(this);
    m_btnHandup->setObjectName("btnVideoHandup");
    m_btnHandup->setGeometry(40, 150, 93, 28);
    m_btnHandup->hide();
    m_btnMore = new QPushButton(this);
    m_btnMore->setObjectName("btnVideoMore");
    m_btnMore->setFixedSize(20, 20);
    m_btnMore->setFocusPolicy(Qt::NoFocus);
    m_btnMore->hide();
    connect(m_btnMore, &QPushButton::clicked, this, &VideoContainer::on_btnVideoMore_clicked);
    m_btnInviteStatus = new ZUVMovieButton(this);
    m_btnInviteStatus->setObjectName("btnInviteStatus");
    m_btnInviteStatus->hide();
    connect(m_btnInviteStatus, &QPushButton::clicked, this, &VideoContainer::on_btnInviteStatus_clicked);
    // The native view over the video reports hover by posted events.
    if (m_elementWidget) m_elementWidget->installEventFilter(this);
    m_rewards = new RewardsOnVideo(this);
    m_rewards->showOrHide();
    m_streamTypeTimer = new QTimer(this);
    m_streamTypeTimer->setSingleShot(true);
    m_streamTypeTimer->setInterval(1000);
    connect(m_streamTypeTimer, &QTimer::timeout, this, &VideoContainer::chooseStreamType);
    m_label->onDPIChanged(Singleton<AppData>::instance()->GetDPI(parent));
    if (auto* roster = dynamic_cast<QObject*>(RosterService::getInstance());
        roster && roster->metaObject()->indexOfSignal("sig_rewardChanged(QString,int)") >= 0)
        connect(roster, SIGNAL(sig_rewardChanged(QString, int)), this, SLOT(on_slot_rewardChanged(QString, int)));
    connect(this, &VideoContainer::sigVideoStatus, this, &VideoContainer::onVideoStatus);
    // The render element draws the name over the video; this bar shows only when asked for.
    m_label->hide();
    resetView();
}

VideoContainer::~VideoContainer()
{
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("[%1],in.").arg(QStringLiteral("~VideoContainer")));
    detachVideo();
    emit closed();
    if (m_element && VideoElementFactory::current().destroy) {
        if (m_elementWidget) m_elementWidget->setParent(nullptr);
        VideoElementFactory::current().destroy(m_element);
    }
}

void VideoContainer::setPos(const QRect& rect)
{
    m_posRect = rect;
    setGeometry(rect);
    ConferenceManager::getInstance()->outputLog(
        3, QStringLiteral("[%1]:x=%2, y=%3.").arg(QStringLiteral("setPos")).arg(rect.left()).arg(rect.top()));
    show();
}

void VideoContainer::subscribe(const UserVideoPtr& record)
{
    if (!record) return;
    if (m_record && m_record != record) detachVideo();
    m_record = record;
    m_uid = record->m_uid;
    m_streamId = record->m_did;
    m_videoOff = record->m_bVideoOff || !record->m_bHasVideo;
    m_bIsShareVideo = record->m_bIsShare;
    // Only the host of a class moves videos between the strip and the layers; a tile in a camera
    // window moves with its window.
    m_bCanDrag = !m_bLayered && TileFacts::current().roomMode() == 2 && TileFacts::current().isMeHost();
    record->attachView(viewId());
    // Attached means seen; a tile under a hidden gallery is not, and only its show event says when it is.
    record->setVisible(viewId(), isVisible());
    const QString name = record->m_bInvited
                             ? record->m_name
                             : ConferenceManager::getInstance()->getUserNameFromList(m_uid.toStdWString());
    updateNameLabel(name.isEmpty() ? m_uid : name, record->m_bIsSelf);
    if (!record->m_bInvited) m_userName = name.isEmpty() ? m_uid : name;
    m_label->changeAudioStatus(record->m_bAudioMuted);
    m_avatar->setText(name.isEmpty() ? m_uid.left(1).toUpper() : name.left(1).toUpper());
    if (!record->m_bInvited && !m_bIsShareVideo) {
        // The picture, the phone call and the network bars as the meeting knows them now.
        const std::optional<ParticipantFacts> facts = record->participant();
        if (facts) {
            if (facts->avatarUrl.isEmpty())
                m_avatar->resetDefault();
            else
                m_avatar->setAvatarUrl(m_uid, facts->avatarUrl);
            setNetworkStatus(facts->networkQuality);
            setPhoneCallStatus(facts->phoneCall);
        }
        // A hand raised before this tile showed the user, and none left from the tile's last user.
        showHandUp(facts && facts->handUp);
    } else {
        showHandUp(false);
    }
    if (m_element) {
        m_element->setMicMute(record->m_bAudioMuted);
        // The local user's own video is drawn mirrored when the settings ask for it.
        m_element->setIsSelf(record->m_bIsSelf);
        // A share record's "video off" is a paused share.
        m_element->updateShareStatus(m_bIsShareVideo && record->m_bVideoOff);
        if (auto* normal = dynamic_cast<ZUVSDK::INormalVideoRenderElement*>(m_element);
            normal && !m_videoOff) {
            const std::wstring uid = m_uid.toStdWString(), did = m_streamId.toStdWString();
            normal->subscribe(uid.c_str(), did.c_str());
        }
    }
    onHostChangeNotification(m_uid);
    if (record->m_bInvited || m_bIsShareVideo) {
        // No reward or authorisation on a share or a calling placeholder.
        m_rewards->setReward(false, 0);
        m_rewards->setAuthorize(false);
    } else {
        updateToolsVisible();
    }
    if (record->m_bInvited) {
        setUserInfo(record->m_name, record->m_avatar);
        updateInviteStatus(record->m_inviteStatus);
    } else if (m_bIsInvite) {
        // The invited user joined: the same tile shows them now.
        m_bIsInvite = false;
        m_btnInviteStatus->stopMovie();
        m_btnInviteStatus->hide();
    }
    if (m_bIsShareVideo && !record->m_bInvited) m_shareStatus->setVisible(record->m_bVideoOff);
    const std::optional<ParticipantFacts> facts = record->m_bInvited ? std::nullopt : record->participant();
    if (m_bIsShareVideo)
        m_joinTime = 0;
    else if (facts)
        m_joinTime = record->userJoinTime(m_bIsHost, facts->self, facts->joinTime);
    else
        m_joinTime = placeholderJoinTime();
    ConferenceManager::getInstance()->outputLog(2, QStringLiteral("[%1]:attach user:%2, join time:%3.")
                                                       .arg(QStringLiteral("setCurrentRenderUserId"), m_uid)
                                                       .arg(m_joinTime));
    if (m_bIsShareVideo) {
        updateShareLabel();
        showAvatar(m_videoOff);
        if (!m_videoOff) m_streamTypeTimer->start();
    } else {
        emit sigVideoStatus(m_videoOff);
    }
}

qint64 VideoContainer::placeholderJoinTime() const
{
    // After everybody who joined: a day past the local user's join, plus the time of day.
    const QTime now = QTime::currentTime();
    const qint64 sinceMidnight = now.isValid() ? now.msecsSinceStartOfDay() : 0;
    return (m_record ? m_record->selfJoinTime() : 0) + sinceMidnight + 86400000;
}

void VideoContainer::updateShareLabel()
{
    if (!m_bIsShareVideo) return;
    const QString name = m_userName.size() > 10 ? m_userName.left(10) + QStringLiteral("...") : m_userName;
    m_shareCaption = tr("%1 pause sharing").arg(name);
}

void VideoContainer::detachVideo()
{
    m_streamTypeTimer->stop();
    if (m_record) {
        m_record->detachView(viewId());
        if (auto* normal = dynamic_cast<ZUVSDK::INormalVideoRenderElement*>(m_element)) {
            const std::wstring uid = m_uid.toStdWString();
            normal->unsubscribe(uid.c_str());
        }
    }
    m_record.reset();
    m_streamId.clear();
    resetView();
}

void VideoContainer::resetView()
{
    ConferenceManager::getInstance()->outputLog(
        3, QStringLiteral("[%1],uid:%2,streamid:%3.").arg(QStringLiteral("resetView"), m_uid, m_streamId));
    m_streamTypeTimer->stop();
    m_clickTimer->stop();
    m_clickCount = 0;
    m_btnMore->hide();
    m_btnHandup->hide();
    m_btnInviteStatus->stopMovie();
    m_btnInviteStatus->hide();
    showAvatar(true);
    m_label->reset();
    setAccessibleName(QString());
    m_avatar->setExtendText(QString());
    m_avatar->enableMask(false);
    m_avatar->resetDefault();
    m_uid = QString();
    setSpeaking(m_bSpeakingMarkEnabled ? 0 : 2);
    m_bLayered = false;
    m_bIsInvite = false;
    m_bIsShareVideo = false;
    m_handUp = false;
    m_userName.clear();
    m_shareCaption.clear();
    m_shareStatus->hide();
    m_shareStatus->clear();
}

void VideoContainer::updateShareStatus(int status)
{
    if (m_element) m_element->updateShareStatus(status == 7);
    if (m_bIsShareVideo) m_shareStatus->setVisible(status == 7);
}

void VideoContainer::setUserInfo(const QString& name, const QString& avatarUrl)
{
    ConferenceManager::getInstance()->outputLog(
        3, QStringLiteral("[%1]in, name:%2, avatar:%3.").arg(QStringLiteral("setUserInfo"), name, avatarUrl));
    m_userName = name;
    m_bCanDrag = false;
    m_bLayered = false;
    m_bIsInvite = true;
    m_handUp = false;
    if (m_element) m_element->setHandup(false);
    m_avatar->enableMask(true);
    if (avatarUrl.isEmpty())
        m_avatar->resetDefault();
    else
        m_avatar->setAvatarUrl(m_uid, avatarUrl);
    QList<QString> frames{":/res/common/waiting_1.png", ":/res/common/waiting_2.png", ":/res/common/waiting_3.png"};
    m_btnInviteStatus->setMovie(frames);
    m_btnInviteStatus->show();
    m_btnInviteStatus->raise();
    m_btnInviteStatus->startMovie();
    updateInviteStatus(0);
    layoutChildren();
}

void VideoContainer::updateInviteStatus(int status)
{
    if (!m_bIsInvite) return;
    m_btnInviteStatus->stopMovie();
    m_btnInviteStatus->setEnabled(true);
    if (status != 0) m_btnInviteStatus->setPixmap(QStringLiteral(":/res/video/callAccpet.svg"));
    switch (status) {
        case 1: m_label->setUserName(m_userName, tr("(busy)")); break;
        case 2: m_label->setUserName(m_userName, tr("(rejected)")); break;
        case 3: m_label->setUserName(m_userName, tr("(no answer)")); break;
        default:
            // Still ringing: no second call until it is answered.
            m_btnInviteStatus->setIcon(QIcon());
            m_label->setUserName(m_userName, tr("(calling...)"));
            m_btnInviteStatus->startMovie();
            m_btnInviteStatus->setEnabled(false);
            break;
    }
    layoutChildren();
}

void VideoContainer::on_btnInviteStatus_clicked()
{
    if (!m_bIsInvite) return;
    const TileFacts& f = TileFacts::current();
    if (f.isMemberFull && f.isMemberFull()) return;
    bool ok = false;
    const qint64 ucUid = m_uid.toLongLong(&ok);
    // The placeholder's id is the user's account number; anything else cannot be called.
    if (!ok) return;
    if (f.inviteAgain) f.inviteAgain(ucUid);
}

void VideoContainer::onLowOrRaiseHandStatusChanged(const QString& uid, bool lowered, bool)
{
    if (uid != m_uid || m_bIsShareVideo || m_bIsInvite) return;
    showHandUp(!lowered);
}

void VideoContainer::showHandUp(bool raised)
{
    m_handUp = raised;
    ConferenceManager::getInstance()->outputLog(
        3, QStringLiteral("[%1],user:%2, hand raise:%3.").arg(QStringLiteral("p_updateHandUp"), m_uid).arg(m_handUp));
    if (m_element) m_element->setHandup(m_handUp);
}

void VideoContainer::onHostChangeNotification(const QString&)
{
    // Any change of host may concern this tile's user: the old host loses the mark too.
    const TileFacts& f = TileFacts::current();
    m_bIsHost = !m_uid.isEmpty() && !m_bIsInvite && !m_bIsShareVideo && f.isUserHost && f.isUserHost(m_uid);
    m_label->setNameLabelColor(m_bIsHost);
    if (m_element) m_element->setHostIdentify(m_bIsHost);
    if (m_record && !m_bIsShareVideo && !m_bIsInvite)
        if (const std::optional<ParticipantFacts> facts = m_record->participant())
            m_joinTime = m_record->userJoinTime(m_bIsHost, facts->self, facts->joinTime);
}

void VideoContainer::onAudioVolumeIndication(const QString& uid, unsigned int volume)
{
    if (uid.isEmpty() || uid != m_uid) return;
    m_label->setAudioVolume(int(volume));
    if (m_element) m_element->setAudioVolume(int(volume));
}

void VideoContainer::onUserTalkingStatusChange(const QStringList& speakers)
{
    if (m_bIsShareVideo || !m_bSpeakingMarkEnabled) return;
    setSpeaking(!m_uid.isEmpty() && speakers.contains(m_uid) ? 1 : 0);
}

void VideoContainer::setSpeaking(int mark)
{
    const QString value = QString::number(mark);
    if (m_borderFrame->property("speakingProperty").toString() == value) return;
    m_borderFrame->setProperty("speakingProperty", value);
    updateStyle(m_borderFrame);
}

void VideoContainer::enableSpeakingMark(bool enable)
{
    m_bSpeakingMarkEnabled = enable;
    if (!enable) setSpeaking(2);
}

QString VideoContainer::speakingMark() const
{
    return m_borderFrame->property("speakingProperty").toString();
}

void VideoContainer::onUserNameChanged(const QString& uid, const QString& name)
{
    // That user in any letter case, as the active view hears a rename; never one whose id only
    // contains it.
    if (m_uid.isEmpty() || !sameId(uid, m_uid)) return;
    updateNameLabel(name, m_record && m_record->m_bIsSelf);
    if (!m_bIsInvite) m_userName = name;
    updateShareLabel();
}

void VideoContainer::updateNameLabel(const QString& name, bool self)
{
    const auto& roleOf = TileFacts::current().roleText;
    const QString role = roleOf ? roleOf(self) : QString();
    m_label->setUserName(name, role);
    // A screen reader names the tile for the person it shows.
    setAccessibleName(name);
    if (m_element) {
        const std::wstring w = (name + role).toStdWString();
        m_element->setUserName(w.c_str());
    }
}

void VideoContainer::onUserAudioStatusChange(const QString& uid, bool muted)
{
    if (uid != m_uid) return;
    m_label->changeAudioStatus(muted);
    if (m_element) m_element->setMicMute(muted);
}

void VideoContainer::onUserVideoStatusChange(const QString& uid, const QString& deviceId, bool muted)
{
    if (m_uid.isEmpty() || !sameId(uid, m_uid) || !sameId(deviceId, m_streamId)) return;
    m_videoOff = muted;
    // Each "on" hands the stream to the render element again: a tile made while the camera was off
    // has none yet, and a remote stream gets its media only once the subscription answered (the
    // engine reports "on" again then).
    if (!muted && m_element)
        if (auto* normal = dynamic_cast<ZUVSDK::INormalVideoRenderElement*>(m_element)) {
            const std::wstring u = m_uid.toStdWString(), d = m_streamId.toStdWString();
            normal->subscribe(u.c_str(), d.c_str());
        }
    emit sigVideoStatus(muted);
}

void VideoContainer::onVideoStatus(bool videoOff)
{
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("[%1]:video status changed, uid:%2, devid:%3, video:%4.")
                                                       .arg(QStringLiteral("operator()"), m_uid, m_streamId)
                                                       .arg(!videoOff));
    m_videoOff = videoOff;
    showAvatar(videoOff);
    const AppData* data = Singleton<AppData>::instance();
    const bool spotlighted = !m_uid.isEmpty() && data->spotlightUserId == m_uid && data->spotlightStreamId == m_streamId;
    const VideoElementFactory& f = VideoElementFactory::current();
    const bool self = f.isSelf && f.isSelf(m_uid);
    // Seen now or in the spotlight: the stream need not wait for the registry's delay. A tile set
    // visible under a hidden gallery is not seen.
    if (!self && ((m_bViewVisible && isVisible()) || spotlighted) && !videoOff && !m_streamId.isEmpty() && m_record)
        m_record->subscribeNow();
    if (!videoOff) m_streamTypeTimer->start();
}

void VideoContainer::chooseStreamType()
{
    VideoElementFactory& f = VideoElementFactory::current();
    if (m_videoOff || m_streamId.isEmpty() || (f.isSelf && f.isSelf(m_uid))) return;
    // The spotlighted user or stream keeps the stream the active view chose. A device id names a
    // stream only with its user (every user's first camera is "0"), or with the user's share.
    const AppData* data = Singleton<AppData>::instance();
    const QString& spotUid = data->spotlightUserId;
    const bool spotStream = data->spotlightStreamId == m_streamId &&
                            (idOfUser(spotUid, m_uid) || idOfUser(m_uid, spotUid));
    if (spotUid == m_uid || spotStream) return;
    if (f.setStreamType)
        f.setStreamType(m_uid, m_streamId, tileStreamType(width(), height()), width(), height());
}

void VideoContainer::showAvatar(bool avatar)
{
    m_avatarShown = avatar;
    if (m_element) m_element->showAvatar(avatar);
    m_avatar->setVisible(avatar);
    if (m_elementWidget) m_elementWidget->setVisible(!avatar);
    layoutChildren();
}

void VideoContainer::layoutChildren()
{
    const int w = width(), h = height();
    m_borderFrame->setGeometry(0, 0, w, h);
    if (m_elementWidget) m_elementWidget->setGeometry(2, 2, std::max(0, w - 4), std::max(0, h - 4));
    const int s = std::max(0, tileAvatarSize(h));
    m_avatar->setGeometry((w - s) / 2, (h - s - 4) / 2, s, s);
    // The bar is as wide as its contents need, 2 px from the left and bottom edges.
    m_label->setGeometry(2, std::max(0, h - 26), std::min(m_label->neededWidth(), std::max(0, w - 4)), 24);
    m_label->raise();
    // The call button: two thirds of the avatar, centred on it.
    const int b = int(s / 1.5);
    m_btnInviteStatus->setFixedSize(b, b);
    m_btnInviteStatus->move(m_avatar->x() + (m_avatar->width() - 1) / 2 - (b - 1) / 2,
                            m_avatar->y() + (m_avatar->height() - 1) / 2 - (b - 1) / 2);
    m_btnInviteStatus->raise();
    m_rewards->move(2, 2);
    m_rewards->raise();
    if (m_label->isVisibleTo(this))
        m_shareStatus->setGeometry(0, 0, std::max(0, w - 5), h);
    else
        m_shareStatus->setGeometry(2, 2, std::max(0, w - 4), std::max(0, h - 4));
}

void VideoContainer::setNetworkStatus(int quality)
{
    m_label->setNetworkQuality(quality);
}

void VideoContainer::setViewVisible(bool visible)
{
    m_bViewVisible = visible;
    ConferenceManager::getInstance()->outputLog(3, QStringLiteral("[%1]:user=%2, streamid:%3, visible=%4")
                                                       .arg(QStringLiteral("setViewVisible"), m_uid, m_streamId)
                                                       .arg(visible));
    setVisible(visible);
    setRewardEnabled(TileFacts::current().roomMode && TileFacts::current().roomMode() == 2);
}

void VideoContainer::resubscribe()
{
    if (m_uid.isEmpty() || m_streamId.isEmpty()) return;
    if (auto* normal = dynamic_cast<ZUVSDK::INormalVideoRenderElement*>(m_element)) {
        const std::wstring u = m_uid.toStdWString(), d = m_streamId.toStdWString();
        normal->subscribe(u.c_str(), d.c_str());
    }
}

void VideoContainer::setRewardEnabled(bool enabled)
{
    if (!m_record) return;
    const std::optional<ParticipantFacts> facts = m_record->participant();
    if (!facts) return;
    // A share record carries the sharer's user id: the share is not the sharer's tile.
    m_rewards->setReward(facts->reward > 0 && enabled && !m_bIsHost && !m_bIsShareVideo && !m_bIsInvite,
                         facts->reward);
    m_rewards->raise();
}

void VideoContainer::updateReward(bool show, int count)
{
    m_rewards->setReward(show, count);
    m_rewards->raise();
}

void VideoContainer::setAuthorized(bool authorized)
{
    // As the participant's facts give it: only in class, never on a host's tile, a share or a
    // calling placeholder (a share record carries the sharer's user id).
    m_rewards->setAuthorize(authorized && TileFacts::current().roomMode && TileFacts::current().roomMode() == 2 &&
                            !m_bIsHost && !m_bIsShareVideo && !m_bIsInvite);
}

void VideoContainer::updateToolsVisible()
{
    const std::optional<ParticipantFacts> facts = m_record ? m_record->participant() : std::nullopt;
    if (facts) {
        const TileFacts& f = TileFacts::current();
        const bool teaching = f.roomMode && f.roomMode() == 2;
        // The host as the meeting knows it now, as the host mark reads it.
        m_bIsHost = f.isUserHost ? f.isUserHost(m_uid) : facts->host;
        m_rewards->setReward(facts->reward > 0 && teaching && !m_bIsHost, facts->reward);
        m_rewards->setAuthorize(teaching && facts->authorized && !m_bIsHost);
        m_rewards->raise();
    }
    m_label->setNameLabelColor(m_bIsHost);
}

void VideoContainer::on_slot_rewardChanged(const QString& uid, int count)
{
    if (uid.isEmpty() || uid != m_uid || m_bIsShareVideo || m_bIsInvite) return;
    const bool teaching = TileFacts::current().roomMode && TileFacts::current().roomMode() == 2;
    m_rewards->setReward(teaching && count > 0 && !m_bIsHost, std::max(0, count));
    m_rewards->raise();
}

void VideoContainer::setNameLabelAvailable(bool available)
{
    m_bNameLabelAvailable = available;
    m_label->setVisible(available);
    layoutChildren();
}

void VideoContainer::setPhoneCallStatus(bool inCall)
{
    if (m_bIsShareVideo) return;
    m_shareStatus->setVisible(inCall);
    if (!inCall) {
        m_shareStatus->clear();
        return;
    }
    m_shareStatus->setText(tr("using phone call"));
    m_shareStatus->raise();
}

void VideoContainer::resizeEvent(QResizeEvent* event)
{
    IVideoContainer::resizeEvent(event);
    layoutChildren();
    if (!m_videoOff) m_streamTypeTimer->start();
    updateShareLabel();
}

void VideoContainer::showEvent(QShowEvent* event)
{
    IVideoContainer::showEvent(event);
    if (m_record) m_record->setVisible(viewId(), true);
}

void VideoContainer::hideEvent(QHideEvent* event)
{
    IVideoContainer::hideEvent(event);
    if (m_record) m_record->setVisible(viewId(), false);
}

void VideoContainer::closeEvent(QCloseEvent* event)
{
    emit closed();
    IVideoContainer::closeEvent(event);
}


