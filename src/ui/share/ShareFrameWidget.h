#pragma once

#include <QTimer>
#include <QWidget>

#include <cstdint>

// The frame around the shared screen or window: four corner brackets, green while the share runs
// and orange while paused, in a transparent top-most window that lets the mouse through. For a
// shared window it follows the window every 2 seconds, pauses while the window is off screen and
// stops the share when the window is gone.
class ShareFrameWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kArm = 140;
    static constexpr qreal kPenWidth = 10.0;

    explicit ShareFrameWidget(QWidget* parent = nullptr);
    ~ShareFrameWidget() override;

    Q_INVOKABLE void setShareInfo();
    // The shared window's watch for a frame that does not show (the border turned off): on from the
    // share's start, off at its end.
    Q_INVOKABLE void watchUnshown(bool on);
    Q_INVOKABLE void updateShareStatus(bool paused);
    bool paused() const { return m_paused; }
    std::uint32_t sharedWindow() const { return m_windowId; }
    QTimer* monitorTimer() { return &m_monitor; }
    Q_INVOKABLE void setRecordToolbarRect(const QRect&) {}

public slots:
    void onManualPauseSharing(bool pause);
    void onWindowsMonitorTimer();
    void onCloudRecordStatusChanged(bool) {}
    void onLocalRecordStatusChanged(int) {}
    void onUserStartRecording(int, bool) {}

    // The window's shape: only the arms. Without a compositor the transparent rest of a
    // translucent window comes out black, hiding the shared screen from the sharer and the others.
    QRegion armsRegion() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QTimer m_monitor;
    std::uint32_t m_windowId = 0;
    bool m_paused = false;
};
