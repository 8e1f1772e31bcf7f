#pragma once

#include <base/ZUVDialogExt.h>

class QLabel;
class QPushButton;

// Asks the host how a participant is removed: for this meeting or for ever. The opener reads
// kickForever after exec() returned 1. Main thread.
class RosterKickDialog : public ZUVDialogExt {
    Q_OBJECT
public:
    explicit RosterKickDialog(QWidget* parent = nullptr);
    ~RosterKickDialog() override;

    bool kickForever = false;

public slots:
    void on_btnKick_clicked();
    void on_btnKickForever_clicked();
    void on_btnClose_clicked();

private:
    QLabel* m_text = nullptr;
    QPushButton* m_kick = nullptr;
    QPushButton* m_kickForever = nullptr;
};
