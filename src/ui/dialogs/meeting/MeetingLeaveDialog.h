#pragma once

#include <QList>
#include <QWidget>

#include "base/ZUVDialogExt.h"

namespace ZUVSDK {
class IParticipantInfo;
}
class AvatarLabel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// A candidate tile: round avatar above the name, elided to fit; the whole name as tool tip.
class MemberListItem : public QWidget {
    Q_OBJECT
public:
    explicit MemberListItem(QWidget* parent = nullptr);
    void setMemberInfo(QString meetingUid, QString name, QString avatarUrl);
    void updateNameText();

    AvatarLabel* lbAvatar = nullptr;
    QLabel* labelName = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_name;
};

// Shown when the only host leaves while others stay: hand the host role to a participant and
// leave, or end the meeting for all. Candidates five to a page, searchable by name.
class MeetingLeaveDialog : public ZUVDialogExt {
    Q_OBJECT
public:
    explicit MeetingLeaveDialog(QWidget* parent = nullptr);

    void updateListData();
    void updateListUI();

    int leaveResult = 0;
    int pageCount = 0;
    int currentPage = 0;
    QList<ZUVSDK::IParticipantInfo*> candidates;

    QLabel* lbText = nullptr;
    QLineEdit* lineEditSearch = nullptr;
    QToolButton *toolButtonClear = nullptr, *toolButtonSearch = nullptr;
    QPushButton *btnLeft = nullptr, *btnRight = nullptr;
    QListWidget* memberListWidget = nullptr;
    QPushButton *btnCancel = nullptr, *btnLeaveMeeting = nullptr, *btnFinishMeeting = nullptr;

public slots:
    void on_lineEditSearch_textChanged(const QString& text);
    void on_toolButtonClear_clicked();
    void on_btnLeft_clicked();
    void on_btnRight_clicked();
    void on_btnCancel_clicked();
    void on_btnLeaveMeeting_clicked();
    void on_btnFinishMeeting_clicked();
};
