#pragma once

// The small frameless bar over the video area: the video pin button, the recording and live status
// icons, and the recording frame (state, duration, pause, complete), which stays hidden. The
// recording state lives in the record service; the bar mirrors it. Main thread.

#include <QWidget>
#include <memory>

#include "hubs/RecordService.h"

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

class RecordBarRoad {
public:
    virtual ~RecordBarRoad() = default;
    virtual bool isCloudRecording() = 0;
    virtual int localRecordStatus() = 0;  // 1: not recording
    virtual bool isOtherLocalRecording() = 0;
    virtual bool isPaused() = 0;
    virtual bool isMeHost() = 0;
    virtual bool canShowLiveStatus() = 0;
    virtual void stopRecord() = 0;
    virtual bool beforeStopLocalRecord(QWidget* parent) = 0;
    virtual void pauseRecord() = 0;
    virtual void resumeRecord() = 0;
    virtual void startDurationTimer() = 0;
    virtual void log(int level, const QString& text) = 0;
    // The record service's and meeting hub's signals, when they have them.
    virtual QObject* recordSignals() = 0;
    virtual QObject* meetingSignals() = 0;
};

std::shared_ptr<RecordBarRoad> makeDefaultRecordBarRoad();

class RecordToolbarWidget : public QWidget, public RecordBarView {
    Q_OBJECT
public:
    explicit RecordToolbarWidget(QWidget* parent, std::shared_ptr<RecordBarRoad> road = {});

    void showStopRecord() override;
    void showStartRecord() override;
    void startShowMeetingBeingRecorded() override;
    void setBarShown(bool shown) override;
    // The video manager reaches it by name.
    Q_INVOKABLE void setLockBtnVisible(bool visible);
    void setIconFrameVisible(bool visible);

signals:
    void videoPinned();

public slots:
    void on_toolButtonVideoPin_clicked();
    void on_btnCompleteRecord_clicked();
    void on_btnPauseRecord_clicked();
    void on_sig_recordService_timeDisplayUpdated(const QString& text);
    void on_sig_recordPaused();
    void on_sig_recordResumed();
    void onHostChanged();
    void onLocalRecordStatusChanged(int status);
    void onRecordLabelStatusUpdated();
    void onLiveStatusChanged(int status);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::shared_ptr<RecordBarRoad> m_road;
    QToolButton* m_pin = nullptr;
    QFrame* m_statusFrame = nullptr;
    QPushButton* m_iconNewRecording = nullptr;
    QPushButton* m_iconLiving = nullptr;
    QFrame* m_bgFrame = nullptr;
    QLabel* m_lbRecording = nullptr;
    QLabel* m_lbTimer = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_complete = nullptr;
};
