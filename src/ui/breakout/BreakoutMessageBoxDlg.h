#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

// The one modal box of the breakout flow: join the assigned group (0), back to the main session after
// a countdown (2), time is up (3), finish all groups (4). Accepted means proceed. Main thread.
class BreakoutMessageBoxDlg : public QDialog {
    Q_OBJECT
public:
    explicit BreakoutMessageBoxDlg(QWidget* parent = nullptr, std::function<int()> roomMode = {});
    ~BreakoutMessageBoxDlg() override;

    void setBreakoutDlgType(int type);
    void setAutoGoMainTime(int seconds);
    void updateCountDownText(int seconds);
    void setInvitedToGroup(const QString& group);
    QTimer& countdownTimer() { return m_timer; }

signals:
    void cancelClicked();

public slots:
    void on_toolButtonClose_clicked();
    void on_pushButtonCancel_clicked();
    void on_pushButtonConfirm_clicked();
    void onCountdownTick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QToolButton* m_close = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
    QTimer m_timer;
    int m_remaining = 0;
    std::function<int()> m_roomMode;
};
