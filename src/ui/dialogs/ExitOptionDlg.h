#pragma once

#include <QDialog>

// Pop-up of a participant in a breakout room: leave the meeting or return to the main room; closes
// itself when it loses activation. Main thread.
class ExitOptionDlg : public QDialog {
    Q_OBJECT
public:
    explicit ExitOptionDlg(QWidget* parent = nullptr);
    void setCloseWhenNoActive(bool on);

signals:
    void closed();

public slots:
    void on_pushButtonExitMeeting_clicked();
    void on_pushButtonBackMainSession_clicked();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_closeWhenInactive = true;
};
