/*
 * Drives three kinds of toast window. The tip overload of CommonToastWidget::showToast paces
 * notices: a tip goes to showTipNow at once or waits in m_tips, from which onQueueTimeout or
 * removeTip takes the next. The close timer ends in fadeOut, whose animation closes and thereby
 * deletes the widget, and cancelFade calls that off when the toast is reused. The raise-hand
 * bubble keeps its users in a map under a mutex, builds its text from it and passes button clicks
 * to the road. Neither of these two calls show() itself, which is up to their holder; the exit
 * hint shows itself.
 */
#include "ToastWidgets.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "AppData.h"
#include "ToastRoad.h"
#include "hubs/QUIService.h"
#include "util/MacWidgetHelper.h"
#include "util/Singleton.h"
#include "util/Utils.h"
#include "window/TranslucentWindow.h"

namespace {
// Counted in QChar units: a tip of 31 is cut to its first 30 plus "...", while one of 30 is shown
// whole.
constexpr int kTipText = 30;

// The keys are translated into texts with their placeholders; without a translation the English
// text stands in.
QString keyedText(const char* key, const char* english)
{
    // tr() hands back the key itself when it finds no translation. The keys used here hold no
    // "%1", so a missing placeholder reveals that case, and the later arg() call always has a
    // place to fill.
    const QString text = RaiseHandToastWidget::tr(key);
    return text.contains(QLatin1String("%1")) ? text : QString::fromLatin1(english);
}
// Milliseconds that must have passed since the last tip for a new one to be shown at once: after
// 3000 it is shown, after 2999 it is queued.
constexpr qint64 kTipSpacing = 3000;
}  // namespace

// An empty road is replaced by the default one here, so the methods use m_road without a null
// check.
CommonToastWidget::CommonToastWidget(QWidget* parent, std::shared_ptr<ToastRoad> road)
    : QWidget(parent), m_road(road ? std::move(road) : makeDefaultToastRoad())
{
    if (objectName().isEmpty()) setObjectName(QStringLiteral("CommonToastWidget"));
    resize(193, 20);
    setWindowTitle(QStringLiteral("Form"));
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    // With SetFixedSize on both layouts the window takes its size from its contents, so it grows
    // and shrinks with the text and the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("toastBgFrame"));
    m_frame->setFrameShape(QFrame::NoFrame);
    m_frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(m_frame);
    auto* inner = new QHBoxLayout(m_frame);
    inner->setObjectName(QStringLiteral("horizontalLayout_3"));
    inner->setSpacing(16);
    inner->setSizeConstraint(QLayout::SetFixedSize);
    inner->setContentsMargins(16, 0, 16, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(8);
    m_labelIcon = new QLabel(m_frame);
    m_labelIcon->setObjectName(QStringLiteral("labelIcon"));
    m_labelIconEx = new QLabel(m_frame);
    m_labelIconEx->setObjectName(QStringLiteral("labelIconEx"));
    m_labelText = new QLabel(QStringLiteral("TextLabel"), m_frame);
    m_labelText->setObjectName(QStringLiteral("labelText"));
    // Notice text may contain markup characters; as plain text, "<b>" appears literally instead of
    // being interpreted.
    m_labelText->setTextFormat(Qt::PlainText);
    m_labelText->setAlignment(Qt::AlignCenter);
    row->addWidget(m_labelIcon);
    row->addWidget(m_labelIconEx);
    row->addWidget(m_labelText);
    inner->addLayout(row);
    m_open = new QPushButton(tr("Open"), m_frame);
    m_open->setObjectName(QStringLiteral("pushButtonOpen"));
    inner->addWidget(m_open);
    connect(m_open, &QPushButton::clicked, this, &CommonToastWidget::on_pushButtonOpen_clicked);

    setAttribute(Qt::WA_DeleteOnClose);
    zuv::platform::makeTranslucentWindow(this, 8);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // A toast that pops up must not take the keyboard focus from the window the user is working
    // in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    MacWidgetHelper::putItOnScreenTop(this);

    // Both timers are single shot and are started anew for each step: m_closeTimer begins the fade
    // of what is on screen, m_queueTimer brings up the next waiting tip.
    m_closeTimer = new QTimer(this);
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, &CommonToastWidget::fadeOut);
    m_queueTimer = new QTimer(this);
    m_queueTimer->setSingleShot(true);
    connect(m_queueTimer, &QTimer::timeout, this, &CommonToastWidget::onQueueTimeout);

    // These two belong to tips: the picture label appears when a tip's icon loads, the button when
    // a tip asks for it. A plain text toast uses m_labelIconEx instead.
    m_labelIcon->hide();
    m_open->hide();
    m_labelIcon->setAlignment(Qt::AlignCenter);
    ReloadStyleSheet(this, QStringLiteral(":/qss/%1.qss").arg(QStringLiteral("CommonToastWidget")), 96);
}

CommonToastWidget::~CommonToastWidget()
{
    m_closeTimer->stop();
    m_queueTimer->stop();
}

// Shows a plain text at once, past the tip queue: it neither reads m_tips nor updates
// m_lastTipShownAt. With autoClose the toast stays for 3 seconds and then fades for one more.
void CommonToastWidget::showToast(const QString& text, bool autoClose, IconType icon)
{
    cancelFade();
    m_labelIcon->hide();
    m_labelIconEx->show();
    // Qt does not re-evaluate style sheet rules when a dynamic property changes, hence the
    // updateStyle call after it.
    m_labelIconEx->setProperty("iconType", static_cast<int>(icon));
    updateStyle(m_labelIconEx);
    // Without autoClose, a countdown left from the previous notice would otherwise close the new
    // one.
    if (!isHidden() && m_closeTimer->isActive()) m_closeTimer->stop();
    if (autoClose) m_closeTimer->start(3000);
    m_labelText->setText(text);
    m_labelText->adjustSize();
    m_frame->adjustSize();
}

// Shows a tip at once or queues it, depending on how long ago the last tip came up. The first tip
// is shown at once, because m_lastTipShownAt starts at 0 and now() counts from the epoch.
void CommonToastWidget::showToast(const QString& id, const QString& icon, const QString& text,
                                  const QString& data, bool showButton)
{
    // Stopped even when the new tip has to wait: closing deletes the widget, and the queue would
    // go with it. showTipNow starts the countdown again.
    if (m_closeTimer->isActive()) m_closeTimer->stop();
    const qint64 elapse = m_road->now() - m_lastTipShownAt;
    m_road->log(2, QStringLiteral("[%1],icon:%2,text:%3,elapse:%4.")
                       .arg(QStringLiteral("showToast"), icon, text)
                       .arg(elapse));
    const ToastTip tip{id, icon, text, data, showButton};
    if (elapse > kTipSpacing - 1) {
        showTipNow(tip);
        return;
    }
    m_tips.append(tip);
    m_road->log(2, QStringLiteral("[%1],push_back id:%2,text:%3,elapse:%4.")
                       .arg(QStringLiteral("showToast"), id, text)
                       .arg(elapse));
    // Waits out the rest of the spacing plus 100 ms: a tip that comes 1200 ms after the last one
    // starts a timer of 1900 ms. A timer already running is left alone, since its timeout takes
    // the oldest tip and then keeps the queue moving.
    if (!m_queueTimer->isActive()) m_queueTimer->start(static_cast<int>(3100 - elapse));
}

// Puts a tip on screen and restarts both measures of time: the 5 second countdown to the fade and
// the moment from which the spacing to the next tip is counted.
void CommonToastWidget::showTipNow(const ToastTip& tip)
{
    m_road->log(2, QStringLiteral("[%1],icon:%2,text:%3.").arg(QStringLiteral("showToast"), tip.icon, tip.text));
    cancelFade();
    QPixmap pixmap;
    // An empty path or a picture that fails to load is no error: the tip appears without the
    // picture.
    const bool loaded = !tip.icon.isEmpty() && pixmap.load(tip.icon);
    if (loaded) {
        m_labelIcon->setPixmap(pixmap.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_labelIconEx->hide();
    }
    m_labelIcon->setVisible(loaded);
    m_currentTipId = tip.id;
    m_labelText->setText(tip.text.size() > kTipText ? tip.text.left(kTipText) + QStringLiteral("...") : tip.text);
    m_labelText->setToolTip(PlainToolTip(tip.text));
    m_open->setVisible(tip.showButton);
    // Kept as a dynamic property so that on_pushButtonOpen_clicked can read it back when the
    // button is pressed.
    setProperty("data", tip.data);
    m_closeTimer->start(5000);
    m_lastTipShownAt = m_road->now();
}

// Shows the oldest waiting tip and rearms itself, so a backlog appears at one tip every 3 seconds.
// As that is shorter than the 5 second countdown, the toast stays open until the queue has run
// dry; an empty queue ends the chain.
void CommonToastWidget::onQueueTimeout()
{
    if (m_tips.isEmpty()) return;
    m_lastTipShownAt -= kTipSpacing;
    const ToastTip tip = m_tips.takeFirst();
    m_road->log(2, QStringLiteral("[%1],pop_front: id:%2,text:%3.").arg(QStringLiteral("onQueueTimeout"), tip.id, tip.text));
    showTipNow(tip);
    m_queueTimer->start(static_cast<int>(kTipSpacing));
}

// Withdraws a tip. One that is not on screen is dropped from the queue, with any duplicates of its
// id; an unknown id changes nothing. If it is the current tip, the next one takes its place at
// once, or the toast closes without a fade when none waits.
void CommonToastWidget::removeTip(const QString& id)
{
    // The comparison must come before showTipNow: on_pushButtonOpen_clicked passes m_currentTipId
    // itself by reference, and showTipNow overwrites it.
    if (id != m_currentTipId) {
        m_tips.erase(std::remove_if(m_tips.begin(), m_tips.end(), [&id](const ToastTip& t) { return t.id == id; }),
                     m_tips.end());
        return;
    }
    if (m_tips.isEmpty()) {
        close();
        return;
    }
    // The next tip is shown early, so the old timeout is dropped and a full spacing starts again
    // below; otherwise the tip after it could follow almost immediately.
    if (m_queueTimer->isActive()) m_queueTimer->stop();
    m_lastTipShownAt -= kTipSpacing;
    const ToastTip tip = m_tips.takeFirst();
    m_road->log(2, QStringLiteral("[%1],id:%2,text:%3.").arg(QStringLiteral("removeTip"), tip.id, tip.text));
    showTipNow(tip);
    m_queueTimer->start(static_cast<int>(kTipSpacing));
}

// A tip without data still goes away on a click, but no signal is sent for it.
void CommonToastWidget::on_pushButtonOpen_clicked()
{
    const QString data = property("data").toString();
    if (!data.isEmpty()) emit SgnOpenBtnClicked(data);
    removeTip(m_currentTipId);
}

void CommonToastWidget::fadeOut()
{
    auto* animation = new QPropertyAnimation(this, "windowOpacity", this);
    animation->setDuration(1000);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    // The close at the end of the fade is what deletes the widget, through WA_DeleteOnClose.
    connect(animation, &QPropertyAnimation::finished, this, &QWidget::close);
    m_fade = animation;
    // The animation frees itself when it stops, and the QPointer m_fade then becomes null, which
    // cancelFade takes as no fade running.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// A toast reused while it fades shows its new notice in full: the fade would close it within the
// second, the new text with it.
void CommonToastWidget::cancelFade()
{
    if (!m_fade) return;
    // Disconnected before stop() so that ending the animation cannot lead to close(). Stopping
    // leaves the opacity where it was, for example 0.4 after 600 ms, so it is set back to 1
    // afterwards.
    disconnect(m_fade, &QPropertyAnimation::finished, this, &QWidget::close);
    m_fade->stop();
    setWindowOpacity(1.0);
}

RaiseHandToastWidget::RaiseHandToastWidget(Qt::Alignment alignment, QWidget* parent, std::shared_ptr<ToastRoad> road)
    : QWidget(parent), m_road(road ? std::move(road) : makeDefaultToastRoad()), m_alignment(alignment)
{
    setObjectName(QStringLiteral("RaiseHandToastWidget"));
    resize(182, 83);
    setWindowTitle(QStringLiteral("Hand Raise Toast"));
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    auto* bg = new QWidget(this);
    bg->setObjectName(QStringLiteral("bgWidget"));
    outer->addWidget(bg);
    auto* column = new QVBoxLayout(bg);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(16);
    auto* textRow = new QHBoxLayout;
    textRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    m_lbText = new QLabel(QStringLiteral("TextLabel"), bg);
    m_lbText->setObjectName(QStringLiteral("lbText"));
    m_lbText->setTextFormat(Qt::PlainText);
    m_lbText->setAlignment(Qt::AlignCenter);
    textRow->addWidget(m_lbText);
    column->addLayout(textRow, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_5"));
    const QMargins m = buttons->contentsMargins();
    buttons->setContentsMargins(4, m.top(), 4, m.bottom());
    m_btnHandDown = new QPushButton(tr("Lower hand"), bg);
    m_btnHandDown->setObjectName(QStringLiteral("btnHandDown"));
    m_btnAllowSpeak = new QPushButton(tr("Please speak"), bg);
    m_btnAllowSpeak->setObjectName(QStringLiteral("btnAllowSpeak"));
    buttons->addWidget(m_btnHandDown);
    buttons->addStretch(1);
    buttons->addWidget(m_btnAllowSpeak);
    column->addLayout(buttons);
    connect(m_btnHandDown, &QPushButton::clicked, this, &RaiseHandToastWidget::on_btnHandDown_clicked);
    connect(m_btnAllowSpeak, &QPushButton::clicked, this, &RaiseHandToastWidget::on_btnAllowSpeak_clicked);

    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    zuv::platform::makeTranslucentWindow(this, 8);
    setAttribute(Qt::WA_DeleteOnClose);
    SetDropShadowEffect(this, 8);
    // The wider margin of 18 leaves room for the arrow that paintEvent draws: below the bubble for
    // AlignTop, above it for any other alignment.
    if (alignment == Qt::AlignTop)
        outer->setContentsMargins(8, 8, 8, 18);
    else
        outer->setContentsMargins(8, 18, 8, 8);
    resize(sizeHint());
}

QString RaiseHandToastWidget::text() const
{
    return m_lbText->text();
}

QString RaiseHandToastWidget::allowSpeakText() const
{
    return m_btnAllowSpeak->text();
}

int RaiseHandToastWidget::userCount()
{
    QMutexLocker lock(&m_mutex);
    return m_users.size();
}

// Adds a raised hand and names this user in the text. A user already listed, or one the road does
// not know, changes nothing. The bubble is not shown from here.
void RaiseHandToastWidget::addNewUser(const QString& userId)
{
    QMutexLocker lock(&m_mutex);
    if (m_users.contains(userId)) return;
    const std::optional<QString> name = m_road->userName(userId);
    if (!name) return;
    // Inserted before setTexts, which reads the size of the map to choose between the wording for
    // one and for several.
    m_users.insert(userId, *name);
    setTexts(*name);
}

// Takes a user out and returns how many are left, also when the user was not listed. The last one
// out hides the bubble without closing it, so it can be used again.
int RaiseHandToastWidget::removeUser(const QString& userId)
{
    QMutexLocker lock(&m_mutex);
    if (!m_users.contains(userId)) return m_users.size();
    // The text then names the user with the highest id, as QMap sorts by key: with "a" and "c"
    // left it is "c", whichever hand went up last.
    m_users.remove(userId);
    if (!m_users.isEmpty())
        setTexts(m_users.last());
    else
        hide();
    return m_users.size();
}

// Expects m_mutex to be held by the caller and m_users to be up to date. A single name of 12
// characters is cut to 10 plus "..."; with several users the name is cut to 10 without dots, and
// the number counts everyone, the named user included.
void RaiseHandToastWidget::setTexts(const QString& name)
{
    if (m_users.size() == 1) {
        const QString shown = name.size() > 10 ? name.left(10) + QStringLiteral("...") : name;
        m_lbText->setText(keyedText("one user raise hand", "%1 raised a hand").arg(shown));
        m_btnAllowSpeak->setText(tr("Please speak"));
    } else {
        // Both at once: a "%1" in a participant's name must not take the count.
        m_lbText->setText(keyedText("more user raise hand", "%1 and others raised hands (%2)")
                              .arg(name.left(10), QString::number(m_users.size())));
        m_btnAllowSpeak->setText(tr("View details"));
    }
}

// Lowers every hand in the meeting, not just that of the user named in the text.
void RaiseHandToastWidget::on_btnHandDown_clicked()
{
    QMutexLocker lock(&m_mutex);
    hide();
    m_users.clear();
    m_road->putDownAllHands();
}

// Follows the button's two wordings: with several users it opens the participant list, with one it
// lets that user speak. The users stay in m_users, so a hand raised later is counted together with
// them until removeUser takes them out.
void RaiseHandToastWidget::on_btnAllowSpeak_clicked()
{
    QMutexLocker lock(&m_mutex);
    if (m_users.size() >= 2) {
        m_road->showParticipantList();
    } else if (m_users.size() == 1) {
        const QString user = m_users.firstKey();
        // The user is brought on stage first, if not there yet, and then unmuted.
        if (!m_road->isUserOnStage(user)) m_road->putOnStage(user);
        m_road->unmuteMicrophone(user);
    }
    hide();
}

// Draws the white bubble with its arrow, centred on the edge that alignment selects. For AlignTop
// at 182 by 83 the bubble spans y 8 to 65 and the arrow runs from there down to its tip at (91,
// 73).
void RaiseHandToastWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const int w = width(), h = height();
    QPainterPath path;
    QPolygon arrow;
    if (m_alignment == Qt::AlignTop) {
        path.addRoundedRect(QRectF(8, 8, w - 16, h - 26), 5, 5);
        arrow << QPoint(w / 2 - 7, h - 18) << QPoint(w / 2, h - 10) << QPoint(w / 2 + 7, h - 18);
    } else {
        path.addRoundedRect(QRectF(8, 18, w - 16, h - 26), 5, 5);
        arrow << QPoint(w / 2 - 7, 18) << QPoint(w / 2, 10) << QPoint(w / 2 + 7, 18);
    }
    path.addPolygon(arrow);
    path.setFillRule(Qt::WindingFill);
    painter.drawPath(path);
}

// Deleted while it shows, it gets no hide event.
RaiseHandToastWidget::~RaiseHandToastWidget()
{
    if (AppData* app = Singleton<AppData>::instance()) app->noteTipShowing(this, false);
}

void RaiseHandToastWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Singleton<AppData>::instance()->noteTipShowing(this, true);
}

// Hiding is reported to AppData and also announced through QUIService; showEvent reports to
// AppData alone.
void RaiseHandToastWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Singleton<AppData>::instance()->noteTipShowing(this, false);
    if (QUIService* ui = QUIService::getInstance()) emit ui->SgnHandupTipVisibleChanged(false);
}

ExitScreenToastWidget::ExitScreenToastWidget(QWidget* parent, bool inClass) : QWidget(parent)
{
    setObjectName(QStringLiteral("ExitScreenToastWidget"));
    resize(650, 58);
    setWindowTitle(QStringLiteral("Form"));
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frameFullToast"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* row = new QHBoxLayout(frame);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto* press = new QLabel(tr("Press"), frame);
    press->setObjectName(QStringLiteral("labelPress"));
    auto* esc = new QLabel(tr("ESC"), frame);
    esc->setObjectName(QStringLiteral("labelESC"));
    auto* hint = new QLabel(frame);
    hint->setObjectName(QStringLiteral("labelDoubleClick"));
    row->addStretch(1);
    row->addWidget(press);
    row->addWidget(esc);
    row->addWidget(hint);
    row->addStretch(1);
    zuv::platform::makeTranslucentWindow(this, 8);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_closeTimer = new QTimer(this);
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, &QWidget::close);
    // Both labels stay hidden because the hint label carries the whole sentence, key name
    // included.
    esc->hide();
    press->hide();
    hint->setText(inClass
                      ? QCoreApplication::translate("Meeting", "Press Esc or double-click a video to exit full screen")
                      : QCoreApplication::translate("Meeting", "Press Esc or double-click to exit full screen"));
    setAttribute(Qt::WA_DeleteOnClose);
}

ExitScreenToastWidget::~ExitScreenToastWidget()
{
    m_closeTimer->stop();
}

// Each call starts the 3 seconds afresh: called again after 2 seconds, the hint closes 5 seconds
// after the first call. That close deletes the widget, so a holder must not keep a plain pointer
// beyond it.
void ExitScreenToastWidget::showToast()
{
    if (!isHidden() && m_closeTimer->isActive()) m_closeTimer->stop();
    m_closeTimer->start(3000);
    show();
    raise();
}
