#pragma once

#include <QWidget>

class PreMeetingVC;
class QLabel;
class QToolButton;

// The pre-meeting home window: shown at start and after each meeting, hidden during one, never
// rebuilt. Main thread; one per process.
class PreMeetingWC : public QWidget
{
    Q_OBJECT

public:
    static PreMeetingWC* shareInstance();
    // True once shareInstance() has built the window (callers that must not create it ask first).
    static bool exists();

    void showPreMeeting();
    void hidePremeeting();
    void notifyWebMeetigEnded();
    // errorMessage: why a join failed, in the user's words (empty when unknown).
    void notifyWebJoinResult(bool success, const QString& errorMessage = {});
    void forceQuit();
    void showSucceeded();
    bool isInMeeting() const { return inMeeting; }
    PreMeetingVC* vc() const { return pageVC; }

public slots:
    void refreshClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PreMeetingWC();

    PreMeetingVC* pageVC = nullptr;
    QLabel* titleLabel = nullptr;
    QToolButton* refreshButton = nullptr;
    bool inMeeting = false;
};
