#pragma once

#include <QString>
#include <QTextBrowser>

#include <optional>

#include "base/ZUVDialogExt.h"

class QPushButton;

// Shows rich text for its formatting only: links are not followed and nothing is loaded, so a
// server's markup cannot reach the network or local files.
class InertTextBrowser : public QTextBrowser {
public:
    explicit InertTextBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

// The meeting's invitation as text, copied to the clipboard with one button.
class MeetingInvitationDialog : public ZUVDialogExt {
    Q_OBJECT
public:
    struct Invitation {
        QString myName, meetingName, createTime, number, joinUrl, inviteHtml;
    };
    // Without an invitation given, it is read from the conference manager.
    explicit MeetingInvitationDialog(QWidget* parent = nullptr, std::optional<Invitation> invitation = std::nullopt);

    void initInvitation();
    // The local text: the template filled in, then the join address when there is one.
    static QString invitationText(const Invitation& invitation);

    InertTextBrowser* textEditInviteInfo = nullptr;
    QPushButton* btnCopyInfo = nullptr;

public slots:
    void on_btnCopyInfo_clicked();

private:
    std::optional<Invitation> m_invitation;
    // Read from the meeting's record: its link and texts come with the service's answer to a
    // request made a second after the join, so one opened sooner reads the record again.
    bool m_fromRecord = false;
    int m_rereads = 0;
};
