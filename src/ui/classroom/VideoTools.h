#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

class QToolButton;

// The host commands for one participant's video: reset the free layout, mute or unmute everybody,
// take everybody off stage, and for another participant mute, authorise, reward and take off
// stage. Main thread.
class VideoTools : public QWidget {
    Q_OBJECT
public:
    explicit VideoTools(QWidget* parent);

    void setCurrentUserId(const QString& id);
    void handleHostChanged();
    void handleAudioStatusChanged(bool muted);
    QToolButton* button(const char* objectName) const;

public slots:
    void on_toolButtonReset_clicked();
    void on_toolButtonMuteAll_clicked();
    void on_toolButtonUnmuteAll_clicked();
    void on_toolButtonDownstageAll_clicked();
    void on_toolButtonMute_clicked();
    void on_toolButtonUnmute_clicked();
    void on_toolButtonAuthorize_clicked();
    void on_toolButtonRewards_clicked();
    void on_toolButtonDownstage_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void toggleMute();

    QString m_userId;
    QTimer m_hideTimer;
};
