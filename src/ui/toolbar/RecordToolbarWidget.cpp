/*
 * Builds the recording bar and keeps its widgets in step with a recording state owned elsewhere.
 * Clicks go out through the RecordBarRoad to the record service, and the service's signals come
 * back into slots that set labels, icons and button states. Most slots ask the road again instead
 * of trusting what the signal carried. The RecordBarView calls switch the recording frame between
 * idle, own recording and a recording made by others. A caller can pass its own road to the
 * constructor; otherwise the service-backed one is used.
 */
#include "RecordToolbarWidget.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "ConferenceManager.h"
#include "LocalRecordService.h"
#include "hubs/QMeetingService.h"
#include "hubs/RecordService.h"
#include "window/TranslucentWindow.h"

namespace {

// Looks the service up on each call and caches nothing. Without a service the queries answer as if
// nothing were being recorded and the commands do nothing, so the bar needs no null checks of its
// own.
class ServiceRecordBarRoad : public RecordBarRoad {
public:
    // Null both when there is no instance and when the instance is of another type, hence the test
    // in each method below.
    LocalRecordService* record() { return dynamic_cast<LocalRecordService*>(RecordService::getInstance()); }
    bool isCloudRecording() override { return record() && record()->isCloudRecording(); }
    // 1 stands for not recording, so a missing service must answer 1; a 0 would light the
    // recording icon.
    int localRecordStatus() override { return record() ? record()->localRecordStatus.load() : 1; }
    bool isOtherLocalRecording() override { return record() && record()->isOtherLocalRecording.load(); }
    bool isPaused() override { return record() && record()->isPaused; }
    bool isMeHost() override { return ConferenceManager::getInstance()->isMeHost(); }
    bool canShowLiveStatus() override { return ConferenceManager::getInstance()->canShowLiveStatus(); }
    // As the menus' "Complete": the host's cloud recording, else the own local one, each asked first.
    void stopRecord() override
    {
        if (record()) record()->stopRecord();
    }
    // The widget argument is ignored. Without a service the answer is false, which makes a pause
    // click spring back.
    bool beforeStopLocalRecord(QWidget*) override { return record() && record()->beforeStopLocalRecord(); }
    void pauseRecord() override
    {
        if (record()) record()->pauseRecord();
    }
    void resumeRecord() override
    {
        if (record()) record()->resumeRecord();
    }
    void startDurationTimer() override
    {
        if (record()) record()->startDurationTimer();
    }
    void log(int level, const QString& text) override { ConferenceManager::getInstance()->outputLog(level, text); }
    // Null here makes the constructor skip all the record connections.
    QObject* recordSignals() override { return record(); }
    QObject* meetingSignals() override { return QMeetingService::getInstance(); }
};

// The context must stay the literal "RecordToolbarWidget", because the translations are looked up
// under it. The result is a plain string that a label keeps until it is set again.
QString rt(const char* text)
{
    return QCoreApplication::translate("RecordToolbarWidget", text);
}

}  // namespace

std::shared_ptr<RecordBarRoad> makeDefaultRecordBarRoad()
{
    return std::make_shared<ServiceRecordBarRoad>();
}

RecordToolbarWidget::RecordToolbarWidget(QWidget* parent, std::shared_ptr<RecordBarRoad> road)
    : QWidget(parent), m_road(road ? std::move(road) : makeDefaultRecordBarRoad())
{
    if (objectName().isEmpty()) setObjectName(QStringLiteral("RecordToolbarWidget"));
    resize(332, 22);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    // The layout holds the bar at its size hint, so showing or hiding a child changes the bar's
    // width and the initial resize above is only a starting value.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* left = new QHBoxLayout;
    left->setObjectName(QStringLiteral("horizontalLayout_3"));
    left->setSpacing(16);
    left->setSizeConstraint(QLayout::SetFixedSize);
    left->setContentsMargins(0, -1, -1, -1);
    m_pin = new QToolButton(this);
    m_pin->setObjectName(QStringLiteral("toolButtonVideoPin"));
    m_pin->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pin->setText(rt("Unlock"));
    m_pin->setToolTip(rt("Unlock video pinned"));
    left->addWidget(m_pin);
    m_statusFrame = new QFrame(this);
    m_statusFrame->setObjectName(QStringLiteral("frameStatusIcon"));
    auto* icons = new QHBoxLayout(m_statusFrame);
    icons->setObjectName(QStringLiteral("horizontalLayout_4"));
    icons->setSpacing(16);
    icons->setContentsMargins(0, 0, 0, 0);
    m_iconNewRecording = new QPushButton(m_statusFrame);
    m_iconNewRecording->setObjectName(QStringLiteral("iconNewRecording"));
    m_iconNewRecording->setFlat(true);
    m_iconLiving = new QPushButton(m_statusFrame);
    m_iconLiving->setObjectName(QStringLiteral("iconLiving"));
    m_iconLiving->setFlat(true);
    icons->addWidget(m_iconNewRecording);
    icons->addWidget(m_iconLiving);
    left->addWidget(m_statusFrame);
    outer->addLayout(left);
    m_bgFrame = new QFrame(this);
    m_bgFrame->setObjectName(QStringLiteral("bgFrame"));
    m_bgFrame->setFrameShape(QFrame::NoFrame);
    m_bgFrame->setFrameShadow(QFrame::Raised);
    auto* rec = new QHBoxLayout(m_bgFrame);
    rec->setObjectName(QStringLiteral("horizontalLayout_2"));
    rec->setSpacing(4);
    // -1 leaves the left and right margins to the style; only top and bottom are forced to zero.
    rec->setContentsMargins(-1, 0, -1, 0);
    auto* iconRecording = new QLabel(m_bgFrame);
    iconRecording->setObjectName(QStringLiteral("iconRecording"));
    m_lbRecording = new QLabel(rt("Recording"), m_bgFrame);
    m_lbRecording->setObjectName(QStringLiteral("lbRecording"));
    m_lbTimer = new QLabel(QStringLiteral("00:00:00"), m_bgFrame);
    m_lbTimer->setObjectName(QStringLiteral("lbTimer"));
    m_pause = new QPushButton(m_bgFrame);
    m_pause->setObjectName(QStringLiteral("btnPauseRecord"));
    m_pause->setCheckable(true);
    m_complete = new QPushButton(m_bgFrame);
    m_complete->setObjectName(QStringLiteral("btnCompleteRecord"));
    for (QWidget* w : std::initializer_list<QWidget*>{iconRecording, m_lbRecording, m_lbTimer, m_pause, m_complete})
        rec->addWidget(w);
    outer->addWidget(m_bgFrame);
    // Binds the on_<objectName>_<signal> slots, such as on_btnPauseRecord_clicked to
    // btnPauseRecord. The children must exist and carry their names by now, and renaming one cuts
    // its slot off without a compile error. The on_sig_ slots match no child and are connected by
    // hand below.
    QMetaObject::connectSlotsByName(this);

    // Qt::Tool makes the bar a window of its own despite its parent, so it is placed in screen
    // coordinates. Changing the flags also hides the widget and can recreate its native window, so
    // this precedes the translucency set-up.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    zuv::platform::makeTranslucentWindow(this, 8);
    m_lbTimer->hide();
    m_lbRecording->show();
    m_pause->setToolTip(rt("Pause Recording"));
    m_complete->setToolTip(rt("End Recording"));
    // Hidden children take no room in the layout. While bgFrame is hidden, show() on a label or
    // button inside it only marks that child to appear with the frame.
    for (QWidget* w : std::initializer_list<QWidget*>{m_bgFrame, m_iconLiving, m_iconNewRecording, m_statusFrame, m_pin})
        w->hide();

    // The road hands out a plain QObject, so signals are found by name at run time. The signature
    // must be in normalized form, without spaces, or the lookup returns -1 and the connection is
    // skipped.
    if (QObject* meeting = m_road->meetingSignals();
        meeting && meeting->metaObject()->indexOfSignal("liveStatusChanged(int)") >= 0)
        connect(meeting, SIGNAL(liveStatusChanged(int)), this, SLOT(onLiveStatusChanged(int)));
    if (QObject* record = m_road->recordSignals()) {
        const QMetaObject* meta = record->metaObject();
        // The slot takes no arguments, so the signal's values are dropped and the state is read
        // afresh from the road.
        if (meta->indexOfSignal("sig_otherRecording(int,bool)") >= 0)
            connect(record, SIGNAL(sig_otherRecording(int, bool)), this, SLOT(onRecordLabelStatusUpdated()));
        if (meta->indexOfSignal("sig_cloudRecordStatus(bool)") >= 0)
            connect(record, SIGNAL(sig_cloudRecordStatus(bool)), this, SLOT(onRecordLabelStatusUpdated()));
        // One signal feeds two slots, in this order on a direct connection: first the status icon,
        // then the pause button.
        if (meta->indexOfSignal("sig_selfLocalRecordStatus(int)") >= 0) {
            connect(record, SIGNAL(sig_selfLocalRecordStatus(int)), this, SLOT(onRecordLabelStatusUpdated()));
            connect(record, SIGNAL(sig_selfLocalRecordStatus(int)), this, SLOT(onLocalRecordStatusChanged(int)));
        }
        // The recording frame follows the service's duration, pause and host.
        if (meta->indexOfSignal("sig_timeDisplayUpdated(QString)") >= 0)
            connect(record, SIGNAL(sig_timeDisplayUpdated(QString)), this,
                    SLOT(on_sig_recordService_timeDisplayUpdated(QString)));
        if (meta->indexOfSignal("sig_recordPaused()") >= 0)
            connect(record, SIGNAL(sig_recordPaused()), this, SLOT(on_sig_recordPaused()));
        if (meta->indexOfSignal("sig_recordResumed()") >= 0)
            connect(record, SIGNAL(sig_recordResumed()), this, SLOT(on_sig_recordResumed()));
        if (meta->indexOfSignal("sig_hostChanged()") >= 0)
            connect(record, SIGNAL(sig_hostChanged()), this, SLOT(onHostChanged()));
    }
}

// Only status 1 can show the icon, and the permission is asked only when a signal arrives. The
// icon also needs its surrounding frame, which setIconFrameVisible controls.
void RecordToolbarWidget::onLiveStatusChanged(int status)
{
    m_iconLiving->setVisible(status == 1 && m_road->canShowLiveStatus());
}

// Any one source is enough: with no cloud recording and local status 1, another participant's
// local recording still shows the icon. It goes only when all three are off.
void RecordToolbarWidget::onRecordLabelStatusUpdated()
{
    m_iconNewRecording->setVisible(m_road->isCloudRecording() || m_road->localRecordStatus() != 1 ||
                                   m_road->isOtherLocalRecording());
}

// Children may have been switched while the bar was hidden, so the size is taken again before it
// appears.
void RecordToolbarWidget::showEvent(QShowEvent* event)
{
    resize(sizeHint());
    QWidget::showEvent(event);
}

// setChecked does not emit clicked, so clearing the pause button here never sends a resume to the
// service.
void RecordToolbarWidget::showStopRecord()
{
    m_pause->setChecked(false);
    m_lbTimer->setText(QStringLiteral("00:00:00"));
    m_lbTimer->hide();
}

void RecordToolbarWidget::showStartRecord()
{
    m_lbTimer->setText(QStringLiteral("00:00:00"));
    m_pause->setChecked(m_road->isPaused());
    m_complete->show();
    // Pause is hidden only for the host of a cloud recording. A host recording locally gets !(true
    // && false), so the button stays.
    m_pause->setVisible(!(m_road->isMeHost() && m_road->isCloudRecording()));
    m_lbRecording->setText(rt("Recording"));
    resize(sizeHint());
}

// The view for a recording the local user does not control: both buttons go, and Complete returns
// only for the host of a cloud recording. onHostChanged sends that pair to showStartRecord
// instead, so on that path both buttons stay hidden.
void RecordToolbarWidget::startShowMeetingBeingRecorded()
{
    m_road->startDurationTimer();
    m_complete->hide();
    m_pause->hide();
    m_lbRecording->show();
    m_lbRecording->setText(rt("Recording"));
    if (m_road->isCloudRecording() && m_road->isMeHost()) m_complete->show();
    resize(sizeHint());
}

void RecordToolbarWidget::setBarShown(bool shown)
{
    setVisible(shown);
    if (shown) raise();
}

void RecordToolbarWidget::setLockBtnVisible(bool visible)
{
    m_road->log(3, QStringLiteral("[%1],visible:%2").arg(QStringLiteral("setLockBtnVisible")).arg(visible ? 1 : 0));
    m_pin->setVisible(visible);
}

void RecordToolbarWidget::setIconFrameVisible(bool visible)
{
    m_road->log(3, QStringLiteral("[%1],visible:%2").arg(QStringLiteral("setIconFrameVisible")).arg(visible ? 1 : 0));
    m_statusFrame->setVisible(visible);
}

// Only announces the click. The button stays as it is until setLockBtnVisible is called.
void RecordToolbarWidget::on_toolButtonVideoPin_clicked()
{
    emit videoPinned();
}

void RecordToolbarWidget::on_btnCompleteRecord_clicked()
{
    m_road->log(3, QStringLiteral("[%1]").arg(QStringLiteral("on_btnCompleteRecord_clicked")));
    m_lbTimer->setText(QStringLiteral("00:00:00"));
    m_road->stopRecord();
}

void RecordToolbarWidget::on_btnPauseRecord_clicked()
{
    m_road->log(3, QStringLiteral("[%1]").arg(QStringLiteral("on_btnPauseRecord_clicked")));
    // The button is checkable and has already toggled when clicked arrives, so checked means that
    // a pause was just requested.
    if (m_pause->isChecked()) {
        // A refusal must undo the toggle, or the button would show a pause that never happened.
        // The label and tooltip wait for sig_recordPaused.
        if (m_road->beforeStopLocalRecord(parentWidget()))
            m_road->pauseRecord();
        else
            m_pause->setChecked(false);
    } else {
        m_road->resumeRecord();
    }
}

void RecordToolbarWidget::on_sig_recordService_timeDisplayUpdated(const QString& text)
{
    m_lbTimer->setText(text);
}

// Sets the button as well, so a pause that did not start from this button is mirrored too.
void RecordToolbarWidget::on_sig_recordPaused()
{
    m_pause->setChecked(true);
    m_pause->setToolTip(rt("Resume Recording"));
    m_lbRecording->setText(rt("Recording paused"));
}

void RecordToolbarWidget::on_sig_recordResumed()
{
    m_pause->setChecked(false);
    m_pause->setToolTip(rt("Pause Recording"));
    m_lbRecording->setText(rt("Recording"));
}

// Status 1 means the own recording has ended. If it ended while paused, the button would otherwise
// stay checked into the next one; other statuses leave it to the pause and resume slots.
void RecordToolbarWidget::onLocalRecordStatusChanged(int status)
{
    if (status != 1) return;
    m_pause->setChecked(false);
    m_pause->setToolTip(rt("Pause Recording"));
}

void RecordToolbarWidget::onHostChanged()
{
    // Tested first because a cloud recording can run while the own local status is 1, and the next
    // branch would then take the host's buttons away.
    if (m_road->isMeHost() && m_road->isCloudRecording()) {
        showStartRecord();
    } else if (m_road->localRecordStatus() == 1) {
        showStopRecord();
        // Example: a user who loses the host role during a cloud recording, with no local one, is
        // reset by showStopRecord and then gets the view without buttons.
        if (m_road->isOtherLocalRecording() || m_road->isCloudRecording()) startShowMeetingBeingRecorded();
    } else {
        showStartRecord();
    }
    resize(sizeHint());
}
