/*
 * Lays the show button, a one-pixel line and the microphone button in one row, and turns clicks on
 * them into the expanded signal or a mute request. A microphone click leaves the button as it is:
 * the request goes out through m_muter, and the look changes when setMicophoneMute is called with
 * the new state.
 */
#include "MiniBottomBar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QToolButton>

#include "ConferenceManager.h"
#include "buttons/ZUVMenuButton.h"
#include "util/Utils.h"

namespace {

void log(int level, const QString& text)
{
    ConferenceManager::getInstance()->outputLog(level, text);
}

}  // namespace

MiniBottomBar::MiniBottomBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MiniBottomBarClass"));
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frameMiniBar"));
    outer->addWidget(m_frame);
    auto* inner = new QHBoxLayout(m_frame);
    inner->setObjectName(QStringLiteral("horizontalLayout"));
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    m_showBar = new QToolButton(m_frame);
    m_showBar->setObjectName(QStringLiteral("toolButtonShowBar"));
    m_line = new QLabel(m_frame);
    m_line->setObjectName(QStringLiteral("miniVLine"));
    m_line->setMinimumWidth(1);
    m_line->setMaximumWidth(1);
    m_audio = new ZUVMenuButton(m_frame);
    m_audio->setObjectName(QStringLiteral("toolButtonMiniAudio"));
    for (QWidget* b : {static_cast<QWidget*>(m_showBar), static_cast<QWidget*>(m_audio)})
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    inner->addWidget(m_showBar);
    inner->addWidget(m_line);
    inner->addWidget(m_audio);
    resize(47, 22);
    // Finds slots by the pattern on_<object name>_<signal>, so the buttons must be named before
    // this call, and renaming toolButtonShowBar or toolButtonMiniAudio cuts off its click slot.
    QMetaObject::connectSlotsByName(this);
    m_muter = [](bool mute) { ConferenceManager::getInstance()->muteLocalMicrophone(mute, false); };
    // Shows muted until the first real state is forwarded; m_audio must exist by now.
    setMicophoneMute(true);
    m_audio->setVolumeGeometry(4, 14.5, 8, 13);
}

void MiniBottomBar::setMicophoneMute(bool mute)
{
    log(2, QStringLiteral("[%1] mute:%2").arg(QStringLiteral("setMicophoneMute")).arg(mute ? 1 : 0));
    m_audio->setProperty("mute", mute);
    updateStyle(m_audio);
}

void MiniBottomBar::onDPIChanged(int dpi)
{
    // 96 dpi is scale 1, so 144 gives 1.5.
    m_audio->setScale(dpi / 96.0);
}

void MiniBottomBar::onAudioVolumeIndication(QString, uint volume, int)
{
    m_audio->setVolume(int(volume * 2));
}

void MiniBottomBar::on_toolButtonShowBar_clicked()
{
    emit expanded();
}

void MiniBottomBar::on_toolButtonMiniAudio_clicked()
{
    log(2, QStringLiteral("%1").arg(QStringLiteral("on_toolButtonMiniAudio_clicked")));
    if (isFastClick(m_audio, 300)) return;
    // The property follows when the new state comes back.
    if (m_muter) m_muter(!m_audio->property("mute").toBool());
}

void MiniBottomBar::resizeEvent(QResizeEvent* event)
{
    // A mask does not follow the widget's size, so it is built anew at each resize; what lies
    // outside the rounded corners is neither painted nor clickable.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    QWidget::resizeEvent(event);
}
