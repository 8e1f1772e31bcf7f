#pragma once

#include "base/ZUVDialogExt.h"

class QCheckBox;
class QLabel;
class QPushButton;

enum LeaveInfoType : int {
    CloseNoRecording = 0,
    CloseWhileRecording = 1,
    CloseDefault = 2,
    OtherLocalRecording = 3,
    OtherCloudRecording = 4,
};

// The leave confirmation and the notice that somebody else records; the opener leaves the meeting.
class MeetingCloseDialog : public ZUVDialogExt {
    Q_OBJECT
public:
    explicit MeetingCloseDialog(LeaveInfoType kind, QWidget* parent = nullptr);
    void checkPromptSetting();

    QLabel* lbText = nullptr;
    QCheckBox* checkBoxNoPrompt = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnConfirm = nullptr;

signals:
    void sgnAccepted();

public slots:
    void on_btnCancel_clicked();
    void on_btnConfirm_clicked();
};
