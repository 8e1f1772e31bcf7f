#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;

// The sharer's floating toolbar panel (top-most, frameless, not activating). This holds its
// computer-sound control: the checks before computer sound may start, the alerts at each refusal,
// starting and ending it in the conference, following the state the conference reports, and the
// swap of the microphone and computer-audio buttons.
class ShareToolbarVC : public QWidget {
    Q_OBJECT
public:
    // Shows an alert over the toolbar; the completion gets whether the first button was chosen.
    using AlertPresenter =
        std::function<void(QWidget* over, const QString& message, const QStringList& buttons, std::function<void(bool)>)>;
    static void setAlertPresenter(AlertPresenter presenter);
    // Mutes the microphone at the audio device again after computer sound ended; runs off the
    // main thread. Unset: logged only.
    static void setMicrophoneMuter(std::function<void()> muter);

    explicit ShareToolbarVC(QWidget* parent = nullptr);

    void desktopAudioClicked(QObject* sender = nullptr);
    void startDesktopAudio();
    void endDesktopAudio();
    void updateDesktopAudioState(bool on);
    void updatePCAudioConnected(bool connected);
    void p_updateDesktopAudioState();
    void p_startAutohideTimer();

    bool isDesktopAudioOn = false;
    bool shouldStartDesktopAudioWhileResumeShare = false;
    bool isShareOn = true;
    bool isAudioOn = false;
    bool isShowingAlert = false;
    int autohideStarts = 0;

    QPushButton* desktopAudioBtn = nullptr;
    QPushButton* audioBtn = nullptr;
    QPushButton* pcAudioBtn = nullptr;
    QWidget* micViewInButton = nullptr;

private:
    void showAlert(const QString& message, const QStringList& buttons, std::function<void(bool)> done,
                   bool restartAutohide);
};
