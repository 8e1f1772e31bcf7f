/*
 * Lays out the name bar as one row of icons and labels inside a frame, and keeps its measured
 * width up to date. Changes to the name, share mark, network mark or maximum width end in
 * updateNameLabel, which fits the frame to its visible content and stores the width for
 * neededWidth. The microphone is shown by two widgets, a muted icon and a level indicator, that
 * changeAudioStatus swaps. The reward overlay is separate: two buttons in a widget that hides
 * itself when neither is wanted.
 */
#include "VideoLabelView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QToolButton>

#include "ConferenceManager.h"
#include "labels/ZUVAduioLabel.h"

VideoLabelView::VideoLabelView(QWidget* parent) : ZUVWidget(parent)
{
    setObjectName("VideoLabelView");
    resize(214, 24);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName("horizontalLayout_2");
    outer->setSpacing(0);
    // With this constraint the layout holds the bar at its size hint, so the bar follows its
    // content and not an outside resize.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new QFrame(this);
    m_frame->setObjectName("frameLabel");
    outer->addWidget(m_frame);
    auto* inner = new QHBoxLayout(m_frame);
    inner->setObjectName("horizontalLayout");
    inner->setSpacing(2);
    inner->setSizeConstraint(QLayout::SetFixedSize);
    inner->setContentsMargins(0, 0, 4, 0);
    // Each call appends to the row, so the order of the calls is the order from left to right.
    auto label = [this, inner](const char* name) {
        auto* l = new QLabel(m_frame);
        l->setObjectName(name);
        inner->addWidget(l);
        return l;
    };
    m_iconHost = label("iconHost");
    m_iconShare = label("iconShare");
    m_iconAudioMute = label("iconAudioMute");
    m_iconAudio = new ZUVAduioLabel(m_frame);
    m_iconAudio->setObjectName("iconAudio");
    inner->addWidget(m_iconAudio);
    m_iconNetwork = label("iconNetwork");
    m_labelName = label("labelName");
    m_labelName->setText(tr("TextLabel"));
    m_labelRole = label("labelRole");
    m_labelRole->setText(tr("(me)"));
    m_labelRole->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    // Starts muted, in step with the initial value of m_muted.
    m_iconAudio->hide();
    m_iconAudioMute->show();
    m_iconAudio->showVolumeIndication(true);
    m_iconAudio->setMargins(5, 1, 5, 5.5);
    // A name that contains markup is shown as typed and not rendered.
    m_labelName->setTextFormat(Qt::PlainText);
    m_labelName->setMouseTracking(true);
    setMouseTracking(true);
    m_iconHost->hide();
    m_iconShare->hide();
    // The name is still empty here, so this also clears the placeholder text.
    updateNameLabel();
    m_iconNetwork->hide();
    updateNameLabel();
}

// An empty role hides its label, so it takes no room in the measured width.
void VideoLabelView::setUserName(const QString& name, const QString& role)
{
    m_name = name;
    m_labelRole->setText(role);
    m_labelRole->setVisible(!role.isEmpty());
    updateNameLabel();
}

// The order matters: the label is fitted to its text, then the frame to its visible children, and
// only then is the width read.
void VideoLabelView::updateNameLabel()
{
    m_labelName->setText(m_name);
    m_labelName->adjustSize();
    m_frame->adjustSize();
    m_width = m_frame->width();
}

void VideoLabelView::setMaxWidth(int width)
{
    m_maxWidth = width;
    updateNameLabel();
}

// Switches the host mark; no colour is changed.
void VideoLabelView::setNameLabelColor(bool host)
{
    m_iconHost->setVisible(host);
}

// A share has no microphone state, so both audio widgets go. Switching the mark off does not bring
// them back; the next changeAudioStatus does.
void VideoLabelView::setShareIconVisible(bool visible)
{
    m_iconShare->setVisible(visible);
    if (visible) {
        m_iconAudio->hide();
        m_iconAudioMute->hide();
    }
    updateNameLabel();
}

void VideoLabelView::setNetworkQuality(int quality)
{
    // The mark appears from 3 upwards; 2 or less hides it.
    m_iconNetwork->setVisible(quality > 2);
    updateNameLabel();
}

// Shows exactly one of the two audio widgets, also after a share had hidden both.
void VideoLabelView::changeAudioStatus(bool muted)
{
    ConferenceManager::getInstance()->outputLog(
        3, QStringLiteral("[%1], muted:%2.").arg(QStringLiteral("changeAudioStatus")).arg(muted ? 1 : 0));
    m_muted = muted;
    m_iconAudio->setVisible(!muted);
    m_iconAudioMute->setVisible(muted);
}

void VideoLabelView::setAudioVolume(int level)
{
    // The indicator gets twice the level, so 30 is passed on as 60.
    m_iconAudio->setVolume(level * 2);
}

void VideoLabelView::onDPIChanged(int dpi)
{
    if (dpi <= 0) return;
    // 96 dpi is scale 1, so 144 gives 1.5.
    m_iconAudio->m_scale = dpi / 96.0;
    // The pill is measured on resize; a label of the same size is measured again now.
    QResizeEvent event(m_iconAudio->size(), m_iconAudio->size());
    // sendEvent delivers at once, so an event on the stack is enough.
    QCoreApplication::sendEvent(m_iconAudio, &event);
}

// Empties the bar for the next user and returns it to muted. The role text and host mark are left
// alone; setUserName and setNameLabelColor set them.
void VideoLabelView::reset()
{
    m_name.clear();
    m_labelName->clear();
    changeAudioStatus(true);
    m_iconShare->hide();
    updateNameLabel();
    m_iconNetwork->hide();
    updateNameLabel();
}

QString VideoLabelView::text() const
{
    return m_labelName->text();
}

bool VideoLabelView::audioMuted() const
{
    return m_muted;
}

void VideoLabelView::resizeEvent(QResizeEvent* event)
{
    ZUVWidget::resizeEvent(event);
    updateNameLabel();
}

// Both buttons start hidden, and the fixed-size layout fits the overlay to those that are shown.
RewardsOnVideo::RewardsOnVideo(QWidget* parent) : QWidget(parent)
{
    setObjectName("RewardsOnVideo");
    resize(50, 22);
    setWindowTitle(tr("Form"));
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName("horizontalLayout");
    layout->setSpacing(4);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 0);
    m_authorize = new QToolButton(this);
    m_authorize->setObjectName("toolButtonAuthorize");
    m_reward = new QToolButton(this);
    m_reward->setObjectName("toolButtonReward");
    m_reward->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(m_authorize);
    layout->addWidget(m_reward);
    m_authorize->hide();
    m_reward->hide();
}

void RewardsOnVideo::setReward(bool show, int count)
{
    // 99 is shown as it is and 100 becomes "99+". The text is set even when the button is hidden.
    m_reward->setText(count < 100 ? QString::number(count) : QStringLiteral("99+"));
    m_reward->setVisible(show);
    showOrHide();
}

void RewardsOnVideo::setAuthorize(bool show)
{
    m_authorize->setVisible(show);
    showOrHide();
}

void RewardsOnVideo::showOrHide()
{
    // isHidden tells whether the button itself was hidden. isVisible would also be false while
    // this overlay is hidden, and the overlay could then never come back.
    setVisible(!m_authorize->isHidden() || !m_reward->isHidden());
}
