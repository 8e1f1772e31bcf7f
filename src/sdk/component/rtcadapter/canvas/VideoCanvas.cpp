/*
 * Runs a participant's video tile: a render view with the avatar, info bar, reward badge, hint,
 * raised hand and spinner laid over it. subscribe and unsubscribe post their work to the engine
 * working queue, where the sink is attached to a stream or detached from it, and widget changes
 * come back through onMain. The ids and the stream live in the shared record m_sub, read and
 * written under its mutex. Queued work holds its own references to that record and to the sink, so
 * neither depends on the canvas's lifetime. Tile resizes arrive through the event filter and lead
 * to layoutChildren, which ends by fitting the info bar to the name.
 */
#include "VideoCanvas.h"

#include "platform/system/TimeMarks.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointingDevice>
#include <cmath>

#include "appsdk/util/BundleInfo.h"
#include "platform/system/NotificationCenter.h"
#include "rtcadapter/api/IZuvrtcEngineAdapter.h"
#include "rtcadapter/engineapi/ZUVRTCEngineManager.h"
#include "rtcadapter/manager/ZUVRTCManager.h"

namespace zuv::rtc::canvas {

using adapter::rtcLog;
using adapter::ZUVRTCManager;

namespace {
// Used both for the labels and for measuring in infoWidth; the two must agree, or the bar's width
// would not match the drawn name.
QFont systemFont12()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

void setTextLook(QLabel* label, const QColor& colour)
{
    label->setFont(systemFont12());
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    label->setAutoFillBackground(false);
}

// Middle truncation for a single-line label.
void setElided(QLabel* label, const QString& text)
{
    // The label's own text may be shortened, so the whole text is kept beside it and can be elided
    // afresh when the width changes.
    label->setProperty("fullText", text);
    label->setText(
        QFontMetrics(label->font()).elidedText(text, Qt::ElideMiddle, std::max(label->width(), 1)));
}

// Gives the text before elision. Measuring label->text() instead would keep a once shortened name
// short even after the tile grew.
QString fullText(const QLabel* label)
{
    return label->property("fullText").toString();
}

// Runs f later in the event loop of the guard's thread, even if the caller is already on that
// thread. Qt drops the call if the guard is destroyed first.
template <typename F>
void onMain(QObject* guard, F f)
{
    QMetaObject::invokeMethod(guard, std::move(f), Qt::QueuedConnection);
}
}  // namespace


// ---- microphone view

ZUVRTCMicView::ZUVRTCMicView(QWidget* parent)
    : QWidget(parent), m_image(new QLabel(this)), m_bar(new QWidget(this))
{
    // Named for the style sheets and for finding a tile's level from outside.
    setObjectName(QStringLiteral("micView"));
    m_bar->setObjectName(QStringLiteral("levelBar"));
    m_image->setScaledContents(true);
    // A plain child widget paints its palette colour only with this set; the bar has no other
    // drawing.
    m_bar->setAutoFillBackground(true);
    QPalette p = m_bar->palette();
    p.setColor(QPalette::Window, QColor(50, 205, 51));
    m_bar->setPalette(p);
    m_bar->setGeometry(4, 5, 8, 0);
}

void ZUVRTCMicView::resizeEvent(QResizeEvent*)
{
    m_image->setGeometry(rect());
    setVolumn(m_level);  // the bar counts from the bottom
}

void ZUVRTCMicView::setIsMicOpen(bool open)
{
    m_open = open;
    m_image->setPixmap(open ? m_on : m_off);
    // Only the picture tells it; the property lets the automation probe read it too.
    setProperty("open", open);
}

// Clamps the level and keeps it, so that a resize can place the bar again. With height 16, origin
// y 8 and a view 20 high, level 50 gives a bar of 8 whose top is at 20 - 8 - 8 = 4.
void ZUVRTCMicView::setVolumn(int level)
{
    m_level = std::clamp(level, 0, 100);
    int h = static_cast<int>(std::lround(m_level / 100.0 * m_height));
    // The origin counts from the view's bottom left: the bar grows upwards from origin.y above the bottom.
    m_bar->setGeometry(static_cast<int>(m_origin.x()), height() - static_cast<int>(m_origin.y()) - h,
                       static_cast<int>(m_width), h);
}

// ---- info bar

ZUVRTCVideoInfoView::ZUVRTCVideoInfoView(QWidget* parent)
    : QWidget(parent),
      m_host(new QLabel(this)),
      m_share(new QLabel(this)),
      m_mic(new ZUVRTCMicView(this)),
      m_name(new QLabel(this))
{
    setObjectName(QStringLiteral("videoInfoView"));
    m_name->setObjectName(QStringLiteral("labelName"));
    // A participant's name as the meeting sends it: never markup.
    m_name->setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    m_host->setPixmap(bundleImage(QStringLiteral("images/Host")));
    m_host->setScaledContents(true);
    m_share->setPixmap(bundleImage(QStringLiteral("images/Share")));
    m_share->setScaledContents(true);
    // Stays hidden until subscribe finds that the stream is a screen cast.
    m_share->hide();
    m_mic->setOnImage(bundleImage(QStringLiteral("images/MicOn")));
    m_mic->setOffImage(bundleImage(QStringLiteral("images/MicOff")));
    m_mic->setAnimationOrigin({7, 8});
    m_mic->setAnimationWidth(6);
    m_mic->setAnimationHeight(16);
    setTextLook(m_name, Qt::darkGray);
    resize(100, 20);
}

void ZUVRTCVideoInfoView::resizeEvent(QResizeEvent*)
{
    relayout();
}

// The microphone and the share mark use the same slot, and a hidden host icon gives up its 20
// pixels. At 100x20 with the host shown, the slot starts at 20 and the name at 40, 60 wide.
void ZUVRTCVideoInfoView::relayout()
{
    int h = height();
    m_host->setGeometry(0, 0, h, h);
    // isHidden tells whether the icon itself was hidden; isVisible would also be false while the
    // tile is not on screen yet.
    int left = m_host->isHidden() ? 0 : 20;
    m_mic->setGeometry(left, 0, h, h);
    m_share->setGeometry(left, 0, h, h);
    m_name->setGeometry(left + h, h - 18, std::max(width() - left - h, 0), 18);
    setElided(m_name, fullText(m_name));
}

void ZUVRTCVideoInfoView::updateName(const QString& name)
{
    setElided(m_name, name);
}

void ZUVRTCVideoInfoView::setMicMute(bool muted)
{
    m_mic->setIsMicOpen(!muted);
    // Empties the bar, which would otherwise stand at its last level over the muted picture.
    if (muted) m_mic->setVolumn(0);
}

void ZUVRTCVideoInfoView::setAudioVolume(int level)
{
    m_mic->setVolumn(level);
}

void ZUVRTCVideoInfoView::setHostIdentify(bool host)
{
    m_host->setHidden(!host);
    // The other children shift by the host icon's width, and no resize event comes if the bar
    // keeps its size.
    relayout();
}

// ---- spinner

Spinner::Spinner(QWidget* parent) : QWidget(parent)
{
    // Clicks on the spinner go through to the widgets below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Twelve steps of 80 ms make one turn in 960 ms.
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

void Spinner::start()
{
    m_timer.start();
}
void Spinner::stop()
{
    m_timer.stop();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const double radius = 15 - 3;  // spinner size 30
    for (int i = 0; i < 12; ++i) {
        QColor c(Qt::lightGray);
        // The dot at m_step is strongest and the alpha falls with each dot after it. At step 3,
        // dot 3 has 0.5, dot 4 about 0.46 and dot 2 about 0.04. Adding 12 keeps the remainder from
        // going negative.
        c.setAlphaF(0.5 * (1.0 - ((i - m_step + 12) % 12) / 12.0));
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        double a = i * M_PI / 6;
        p.drawEllipse(QPointF(radius * std::cos(a), radius * std::sin(a)), 2.5, 2.5);
    }
}

// ---- tracking

TrackingView::TrackingView(QWidget* watched, QWidget* dest) : QObject(watched), m_dest(dest)
{
    watched->setAttribute(Qt::WA_Hover);
    watched->installEventFilter(this);
}

bool TrackingView::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        // The destination may be gone before the watched widget.
        if (QWidget* dest = m_dest.data()) {
            auto type = static_cast<QEvent::Type>(event->type() == QEvent::Enter ? kEnterEvent : kLeaveEvent);
            // Only the type carries meaning; position and buttons are blank. The event is posted,
            // so it arrives from the event loop later, and Qt deletes it after delivery.
            QCoreApplication::postEvent(
                dest, new QMouseEvent(type, QPointF(0, 0), QPointF(0, 0), Qt::NoButton, Qt::NoButton,
                                      Qt::NoModifier, QPointingDevice::primaryPointingDevice()));
        }
    }
    return QObject::eventFilter(object, event);
}

// ---- the canvas


ZUVRTCVideoCanvas::ZUVRTCVideoCanvas(QWidget* parentWnd, bool isMain) : m_view(parentWnd), m_isMain(isMain)
{
    // Starts without a parent. frameStucked takes a parent as the sign that the spinner is
    // showing, so the two must change together.
    m_spin = new Spinner(nullptr);
    m_spin->resize(40, 40);
    // Without a tile only the spinner exists, which is why other methods test m_view or their own
    // widget first.
    if (!m_view) return;
    // Only small tiles report the mouse entering and leaving; the tile is both the watched widget
    // and the receiver.
    if (!isMain) m_tracking = new TrackingView(m_view, m_view);
    m_render = new RTCVideoView(m_view);
    m_render->setDelegate(this);
    m_render->lower();
    // Shared, because a stream or a queued task can hold the sink longer than the canvas lives.
    m_sink = std::make_shared<ViewFrameSink>(m_render);

    m_avatar = new QLabel(m_view);
    m_avatar->setScaledContents(true);
    int side = isMain ? 160 : 60;
    m_avatar->resize(side, side);
    // Half the side makes a circle: 80 for the main tile's 160, 30 for the small tile's 60.
    m_avatar->setStyleSheet(QStringLiteral("border-radius: %1px;").arg(side / 2));
    resetAvatar();

    m_info = new ZUVRTCVideoInfoView(m_view);
    m_info->show();  // the tile may be on screen already: a late child stays hidden unless shown

    m_reward = new QWidget(m_view);
    m_reward->setAutoFillBackground(true);
    m_reward->setStyleSheet(QStringLiteral("background-color: #555555; border-radius: 5px;"));
    m_reward->resize(48, 16);
    auto* icon = new QLabel(m_reward);
    QPixmap rewardIcon = bundleImage(QStringLiteral("images/rewards_on_video"));
    if (!rewardIcon.isNull())
        icon->setPixmap(rewardIcon.scaled(12, 12, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setGeometry(4, 2, 12, 12);
    m_rewardLabel = new QLabel(QStringLiteral("0"), m_reward);
    setTextLook(m_rewardLabel, Qt::white);
    m_rewardLabel->setAlignment(Qt::AlignCenter);
    m_rewardLabel->setGeometry(12, 0, 36, 16);
    m_reward->hide();

    m_hint = new QLabel(m_view);
    m_hint->setObjectName(QStringLiteral("labelHint"));
    // It starts with the sharer's name: never markup.
    m_hint->setTextFormat(Qt::PlainText);
    setTextLook(m_hint, Qt::white);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->hide();

    // In a constructor this call and layoutChildren below run this class's versions, even for the
    // main canvas, which does its own zoom layout afterwards.
    showAvatar(true);
    m_view->installEventFilter(this);
    QPointer<ZUVRTCVideoCanvas> self(this);
    // The uid in the notice is logged but not compared: each canvas looks again for its own user's
    // file after any download. The token is kept for the destructor.
    m_avatarToken = zuv::platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("kAvatarDownloadedNotification"), [self](const QString&, const QVariantMap& info) {
            rtcLog("avatarDownloaded uid:" +
                   info.value("kAvatarDownloadedNotificationInfoUid").toString().toStdString() +
                   " path:" + info.value("kAvatarDownloadedNotificationInfoPath").toString().toStdString());
            if (self)
                onMain(self, [self] {
                    // Checked again here, since this runs later than the test that queued it.
                    if (self) self->updateAvatar();
                });
        });
    layoutChildren();
}

ZUVRTCVideoCanvas::~ZUVRTCVideoCanvas()
{
    rtcLog("~ZUVRTCVideoCanvas");
    zuv::platform::NotificationCenter::defaultCenter().removeObserver(m_avatarToken);
    // The sink has to let go of the render view before the view is deleted below.
    if (m_sink) m_sink->clear();
    // The widgets belong to the tile; take ours out of it.
    if (m_view) {
        // Deleting the children must not bring events of the tile back into a half-destroyed
        // canvas.
        m_view->removeEventFilter(this);
        delete m_tracking;
        delete m_render;
        delete m_avatar;
        delete m_info;
        delete m_reward;
        delete m_hint;
        delete m_hand;
    }
    // Outside the block, because the spinner usually has no parent that would delete it.
    delete m_spin;
}

void ZUVRTCVideoCanvas::videoViewWillBeDestroyed(RTCVideoView* view)
{
    // The tile can take the view with it before the canvas goes: the media threads lose it now.
    if (view != m_render) return;
    if (m_sink) m_sink->clear();
    // Later calls such as updateMirror then find no view instead of a dead one.
    m_render = nullptr;
}

std::shared_ptr<zuv::media::VideoSinkInterface> ZUVRTCVideoCanvas::sink() const
{
    return m_sink;
}

// Returns a copy taken under the lock, because the working queue rewrites the record. Until a
// posted subscribe has run, this still gives the former id.
std::string ZUVRTCVideoCanvas::userId() const
{
    std::lock_guard lock(m_sub->mutex);
    return m_sub->userId;
}

std::string ZUVRTCVideoCanvas::divId() const
{
    std::lock_guard lock(m_sub->mutex);
    return m_sub->divId;
}

bool ZUVRTCVideoCanvas::eventFilter(QObject* object, QEvent* event)
{
    // The picture, avatar and bars follow the tile's size, which the layouts set after the canvas was made.
    if (object == m_view && event->type() == QEvent::Resize) layoutChildren();
    // The base returns false, so the tile goes on to handle its own event.
    return QObject::eventFilter(object, event);
}

void ZUVRTCVideoCanvas::placeRenderedContent()
{
    m_render->setGeometry(m_view->rect());
}

void ZUVRTCVideoCanvas::layoutChildren()
{
    if (!m_view) return;
    QRect r = m_view->rect();
    placeRenderedContent();
    // QRect::center rounds down, hence the + 1. In a tile 200 wide the centre is 99, and an avatar
    // of 60 lands at 99 - 30 + 1 = 70, leaving 70 on both sides.
    m_avatar->move(r.center().x() - m_avatar->width() / 2 + 1, r.center().y() - m_avatar->height() / 2 + 1);
    m_info->setGeometry(0, r.height() - 20, m_info->width(), 20);
    m_reward->move(r.width() - 2 - 48, 2);
    // The hint is 40 high with its middle 10 above the tile's: in a tile 180 high it covers 60 to
    // 100.
    m_hint->setGeometry(4, r.height() / 2 - 10 - 20, std::max(r.width() - 8, 0), 40);
    // Elided from the stored text, so a hint that was cut in a narrow tile comes back whole in a
    // wider one.
    m_hint->setText(QFontMetrics(m_hint->font())
                        .elidedText(m_hint->property("fullText").toString(), Qt::ElideMiddle,
                                    std::max(m_hint->width(), 1)));
    m_spin->move(r.center().x() - 20 + 1, r.center().y() - 20 + 1);
    if (m_hand) m_hand->move(r.center().x() - 20 + 1, r.center().y() - 20 + 1);
    // Comes last, as the bar's width is capped by the tile's new width.
    frameChanged();
}

// Adds 20 for the microphone slot, 20 for a shown host icon and 8 to spare, up to the tile's
// width. A name 70 wide with the host icon needs 118, so a tile 100 wide gives 100 and the name is
// elided.
int ZUVRTCVideoCanvas::infoWidth(const QString& name, bool hostShown, int viewWidth)
{
    int width = QFontMetrics(systemFont12()).horizontalAdvance(name) + 20 + (hostShown ? 20 : 0) + 8;
    return width > viewWidth ? viewWidth : width;
}

void ZUVRTCVideoCanvas::frameChanged()
{
    if (!m_view) return;
    int width = infoWidth(fullText(m_info->nameLabel()), m_info->hostShown(), m_view->width());
    // Happens when the tile has no width yet; the bar keeps its former geometry until the next
    // layout.
    if (width <= 0) {
        rtcLog("frameChanged, width is zero");
        return;
    }
    m_info->setGeometry(0, m_view->height() - 20, width, 20);
}

void ZUVRTCVideoCanvas::setIsSelf(bool self)
{
    m_isSelf = self;
    updateMirror();
}

// Mirrors the user's own camera but not a shared screen, whose text would read backwards. The
// setting is read at each call, so a change to it shows only after another call.
void ZUVRTCVideoCanvas::updateMirror()
{
    if (m_render)
        m_render->setMirrored(m_isSelf && !m_showsScreen && IZuvrtcEngineAdapter::isVideoMirrorEffectEnabled());
}

void ZUVRTCVideoCanvas::subscribe(const std::string& userId, const std::string& streamId)
{
    rtcLog("[1]userid:" + userId + " deviceid:" + streamId + " ismain:" + std::to_string(m_isMain));
    zuv::platform::timeMark("canvas-stream-asked");
    QPointer<ZUVRTCVideoCanvas> self(this);
    bool isMain = m_isMain;
    // The lambda copies the record, the sink and the ids, so it does not need the canvas to reach
    // them.
    ZUVRTCManager::shareInstance()->engineWorkingQueue().post(
        [self, sub = m_sub, sink = m_sink, userId, streamId, isMain] {
            {
                // The ids are stored before the lookup, so the avatar can be found even when there
                // is no stream.
                std::lock_guard lock(sub->mutex);
                sub->divId = streamId;
                sub->userId = userId;
            }
            rtcLog("[2]userid:" + userId + " deviceid:" + streamId + " ismain:" + std::to_string(isMain));
            // Without a stream id the work ends here, with the ids recorded and nothing attached.
            if (streamId.empty()) return;
            auto engine = engine::ZUVRTCEngineManager::shareInstance()->currentEngine();
            auto stream = engine ? engine->findVideoStream(userId, streamId) : nullptr;
            if (stream && sink) {
                {
                    std::lock_guard lock(sub->mutex);
                    // Held weakly: the canvas does not keep a stream alive, and users must lock it
                    // and test the result.
                    sub->stream = stream;
                }
                // Marks this sink as the stream's current view; unsubscribe compares against it
                // before detaching.
                stream->setRenderView(sink);
                rtcLog("found and set renderview:" + stream->streamId());
                zuv::platform::timeMark("canvas-stream-attached");
                stream->attach(sink);
                // Read here on the queue and passed by value, so the widget code below does not
                // touch the stream.
                bool screen = stream->isScreenCast();
                // The main tile shows no share mark and keeps its microphone, even for a screen
                // cast.
                bool shareMark = screen && !isMain;
                if (self)
                    onMain(self, [self, shareMark, screen] {
                        if (!self || !self->m_info) return;
                        self->m_showsScreen = screen;
                        self->updateMirror();
                        self->m_info->shareImage()->setVisible(shareMark);
                        self->m_info->micView()->setVisible(!shareMark);
                    });
            } else {
                rtcLog("stream not found");
            }
            if (self)
                onMain(self, [self] {
                    if (self) self->updateAvatar();
                });
        });
}

void ZUVRTCVideoCanvas::unsubscribe()
{
    rtcLog("[1]userid:" + userId() + " deviceid:" + divId() + " ismain:" + std::to_string(m_isMain));
    QPointer<ZUVRTCVideoCanvas> self(this);
    ZUVRTCManager::shareInstance()->engineWorkingQueue().post([self, sub = m_sub, sink = m_sink] {
        std::shared_ptr<engine::IRtcStream> stream;
        {
            std::lock_guard lock(sub->mutex);
            rtcLog("[2]userid:" + sub->userId + " deviceid:" + sub->divId);
            sub->divId.clear();
            sub->userId.clear();
            // Only the reference is taken under the lock; the calls into the stream come after it
            // is released.
            stream = sub->stream.lock();
        }
        // A stream that moved on to another canvas keeps playing there.
        if (stream && sink && stream->renderView() == sink) {
            stream->setRenderView(nullptr);
            stream->detach(sink);
        }
        if (self)
            onMain(self, [self] {
                if (self) self->resetAvatar();
            });
    });
}

void ZUVRTCVideoCanvas::updateName(const QString& name)
{
    if (!m_info) return;
    m_info->updateName(name);
    // Refits the bar to the whole name; if that resizes the bar, its relayout elides the name
    // again at the new width.
    frameChanged();
}

void ZUVRTCVideoCanvas::setHostIdentify(bool host)
{
    if (!m_info) return;
    m_info->setHostIdentify(host);
    frameChanged();
}

void ZUVRTCVideoCanvas::updateReward(bool show, long long count)
{
    if (!m_reward) return;
    m_reward->setVisible(show);
    // 99 shows as "99", 100 and above as "99+".
    m_rewardLabel->setText(count < 100 ? QString::number(count) : QStringLiteral("99+"));
}

void ZUVRTCVideoCanvas::updateIsSharing(bool sharing, const QString& name)
{
    updateName(name);
    if (m_info) m_info->micView()->setVisible(!sharing);
    // Read by the main canvas's showAvatar, so it takes effect at the next call of that, not here.
    m_isSharing = sharing;
}

// Builds the hint from the name in the info bar, so the name must be set first; a later rename
// leaves the hint as it is. While paused, the hint replaces the picture.
void ZUVRTCVideoCanvas::updateShareStatus(bool paused)
{
    if (!m_hint) return;
    QString text = QStringLiteral("%1\n%2").arg(fullText(m_info->nameLabel()),
                                                QCoreApplication::translate("Meeting", "Paused sharing"));
    m_hint->setProperty("fullText", text);
    m_hint->setText(
        QFontMetrics(m_hint->font()).elidedText(text, Qt::ElideMiddle, std::max(m_hint->width(), 1)));
    m_hint->setVisible(paused);
    m_render->setVisible(!paused);
}

void ZUVRTCVideoCanvas::setHandup(bool raised)
{
    rtcLog("setHandup in " + std::to_string(raised));
    if (!m_view) return;
    // The label is made at the first call, even a lowering one. No layout has placed it yet, so it
    // is centred here; layoutChildren moves it from then on.
    if (!m_hand) {
        m_hand = new QLabel(m_view);
        QPixmap image = bundleImage(QStringLiteral("images/handup"));
        if (!image.isNull())
            m_hand->setPixmap(image.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_hand->resize(40, 40);
        m_hand->move(m_view->rect().center().x() - 20 + 1, m_view->rect().center().y() - 20 + 1);
    }
    m_hand->setVisible(raised);
}

void ZUVRTCVideoCanvas::showAvatar(bool show)
{
    if (!m_view) return;
    if (show) {
        m_render->clear();
        m_avatar->show();
        m_render->hide();
        // Back to the look of a tile without a screen cast: the microphone returns to the slot it
        // shares with the share mark.
        m_info->shareImage()->hide();
        m_info->micView()->show();
        m_spin->stop();
        // Takes the spinner off the tile and marks it as not showing for frameStucked.
        m_spin->setParent(nullptr);
    } else {
        m_avatar->hide();
        m_render->show();
    }
}

QString ZUVRTCVideoCanvas::thumbnailPath(const std::string& userId)
{
    // A canvas's user id is "<account>-<device>": without the account part there is no thumbnail.
    if (userId.find('-') == std::string::npos) return {};
    return BundleInfo::thumbFile(BundleInfo::thumbFolder(), QString::fromStdString(userId));
}

// Leaves the present picture alone when the id is empty or the file is missing or unreadable, so a
// caller that changes users has to call resetAvatar first.
void ZUVRTCVideoCanvas::updateAvatar()
{
    std::string id = userId();
    rtcLog("updateAvatar in " + id);
    if (id.empty() || !m_avatar) return;
    QString path = thumbnailPath(id);
    if (path.isEmpty() || !QFile::exists(path)) return;
    QPixmap image(path);
    if (image.isNull()) return;
    // Filled into the avatar's square and cut to a circle, as the tile shows every avatar.
    const int side = m_avatar->width() * 2;  // twice the points, for sharp high-density screens
    // For the 60-point avatar this is a 120x120 image, which the label scales down to its own
    // size.
    QPixmap round(side, side);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, side, side));
    painter.setClipPath(circle);
    painter.drawPixmap(QRect(0, 0, side, side), image);
    // Painting has to be finished before the pixmap is handed to the label.
    painter.end();
    m_avatar->setPixmap(round);
    m_avatarDefault = false;
}

void ZUVRTCVideoCanvas::resetAvatar()
{
    if (!m_avatar) return;
    m_avatar->setPixmap(bundleImage(QStringLiteral("images/default_avatar")));
    m_avatarDefault = true;
}

// Shows the spinner while frames are stuck and removes it once they flow. It appears only over
// video: not while the avatar is shown, nor for a muted stream, from which no new frames are
// expected.
void ZUVRTCVideoCanvas::frameStucked(bool stuck)
{
    if (!m_view) return;
    if (!stuck && m_spin->parentWidget()) {
        m_spin->stop();
        m_spin->setParent(nullptr);
    }
    bool muted = false;
    {
        std::shared_ptr<engine::IRtcStream> stream;
        {
            std::lock_guard lock(m_sub->mutex);
            // Copied under the lock and queried after it; an expired stream counts as not muted.
            stream = m_sub->stream.lock();
        }
        muted = stream && stream->isVideoMuted();
    }
    if (muted || !stuck) return;
    // A spinner that already has a parent is running, so repeated stuck reports do not restart it.
    if (!m_spin->parentWidget() && m_avatar->isHidden()) {
        m_spin->setParent(m_view);
        m_spin->move(m_view->rect().center().x() - 20 + 1, m_view->rect().center().y() - 20 + 1);
        // setParent leaves the widget hidden, and raise puts it above children made before it was
        // attached.
        m_spin->show();
        m_spin->raise();
        m_spin->start();
    }
}

}  // namespace zuv::rtc::canvas
