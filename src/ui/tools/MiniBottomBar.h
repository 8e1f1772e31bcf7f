#pragma once

// The collapsed bottom bar: a small rounded strip with a button that expands the bottom bar again
// and the microphone button with the local level, which toggles the mute. The toolbar manager
// makes it and forwards the local audio state, level and DPI; it keeps it hidden, since the
// collapse tab waits where it would stand. Main thread.

#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QToolButton;
class ZUVMenuButton;

class MiniBottomBar : public QWidget {
    Q_OBJECT
public:
    explicit MiniBottomBar(QWidget* parent);

    // What a click on the microphone asks (mute true: mute); the default asks the conference.
    void setMuter(std::function<void(bool mute)> muter) { m_muter = std::move(muter); }
    ZUVMenuButton* audioButton() const { return m_audio; }
    QToolButton* showBarButton() const { return m_showBar; }

public slots:
    void setMicophoneMute(bool mute);
    void onDPIChanged(int dpi);
    void onAudioVolumeIndication(QString userId, uint volume, int unused);
    void on_toolButtonShowBar_clicked();
    void on_toolButtonMiniAudio_clicked();

signals:
    void expanded();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QFrame* m_frame = nullptr;
    QToolButton* m_showBar = nullptr;
    QLabel* m_line = nullptr;
    ZUVMenuButton* m_audio = nullptr;
    std::function<void(bool)> m_muter;
};
