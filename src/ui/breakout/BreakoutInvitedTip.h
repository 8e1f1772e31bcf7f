/*
 * Declares the balloon, whose invitations arrive through the two recv methods and leave through
 * its buttons, a withdrawal or the timer.
 */
#pragma once

#include <QMap>
#include <QPair>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// The host's balloon of pending breakout invitations, one per inviter, gone by itself 15 s after the
// last change. Main thread.
class BreakoutInvitedTip : public QWidget {
    Q_OBJECT
public:
    // Either function may be left empty; the constructor then fills in the meeting's own action.
    explicit BreakoutInvitedTip(QWidget* parent = nullptr, std::function<void(int groupId)> join = {},
                                std::function<void()> showBreakoutDlg = {});
    ~BreakoutInvitedTip() override;

    void recvInvited(int groupId, const QString& groupName, const QString& inviterId);
    void recvDisinvited(int groupId, const QString& groupName, const QString& inviterId);
    QTimer& closeTimer() { return m_timer; }
    int invitationCount() const { return m_invitations.size(); }

signals:
    // Tells that the balloon goes unanswered, by Later or by timeout; joining and a last
    // withdrawal close it without this signal.
    void tipClosed();

public slots:
    void on_pushButtonJoin_clicked();
    void on_pushButtonLater_clicked();
    void onCloseTimeout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();

    QLabel* m_label = nullptr;
    QPushButton* m_later = nullptr;
    QPushButton* m_joinButton = nullptr;
    // Inviter id to group id and name. The order is by inviter id, not by arrival, so first()
    // names the sole entry just when the size is 1.
    QMap<QString, QPair<int, QString>> m_invitations;
    QTimer m_timer;
    std::function<void(int)> m_join;
    std::function<void()> m_showDlg;
};
