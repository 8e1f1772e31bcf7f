#pragma once

// The strip at the top of the meeting window: the subject, the elapsed meeting time and the
// full-screen and layout buttons.

#include <QWidget>

class QLabel;
class QTimer;
class QToolButton;

class TitleBarView : public QWidget {
    Q_OBJECT
public:
    explicit TitleBarView(QWidget* parent = nullptr);

    // The time text for `elapsed` seconds (negative: the start still lies ahead).
    static QString elapsedText(qint64 elapsed, int roomMode, const QString& suffix = {});
    void setStartTime(qint64 secondsSinceEpoch) { m_startTime = secondsSinceEpoch; }
    void setSubject(const QString& subject);
    void onMeetingStarted();
    void onFullScreenStateChanged(bool full);
    void showMeetingTime(bool show);
    void reInit();
    QString timeText() const;
    QString detailText() const;
    // An empty name is the way back to the main session; `startedMs` is when the room's talk began.
    void enterBreakoutRoom(int roomId, const QString& name, qint64 startedMs);
    void updateBreakoutRoomName(const QString& name);

signals:
    void fullScreen(bool);
    void layoutChanged(int);

private:
    void tick();

    QLabel* m_subject = nullptr;
    QLabel* m_time = nullptr;
    QToolButton* m_fullScreen = nullptr;
    QToolButton* m_layout = nullptr;
    QTimer* m_timer = nullptr;
    qint64 m_startTime = 0;
    qint64 m_roomStartMs = 0;  // 0 in the main session
    QString m_subjectText;
};
