#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class AutoElideLabel;
class AvatarLabel;

// The meeting details pop-up of the title bar: topic, network quality, id, password, dial-in, live
// link and creator, with buttons that copy them. Closes itself when another window activates.
// Main thread.
class MeetingDetailsView : public QDialog {
    Q_OBJECT
public:
    explicit MeetingDetailsView(QWidget* parent);

    void initDetails();
    void updateNetworkQuality(const QString& word);
    void copyDetails(const QString& text);

    // The invitation text to copy: the plain one, else the plain rendering of the HTML one.
    static QString invitationText(const QString& plain, const QString& html);

public slots:
    void on_toolButtonCopyID_clicked();
    void on_toolButtonCopyLink_clicked();
    void on_toolButtonCopyLiveUrl_clicked();
    void on_pushButtonCopyInfo_clicked();

protected:
    bool event(QEvent* event) override;
    // Fills and sizes the view before it shows: a window resized within its showing, without a
    // compositor, could keep black in its new part.
    void setVisible(bool visible) override;

private:
    void buildForm();
    void applyLive(const QString& url, const QString& password);
    void applyMobile(const QString& number, const QString& code);

    QLabel* m_topic;
    QLabel* m_network;
    QLabel* m_networkTip;
    QLabel* m_id;
    QLabel* m_idValue;
    QToolButton* m_copyId;
    QToolButton* m_copyLink;
    QLabel* m_password;
    QLabel* m_passwordValue;
    QLabel* m_mobile;
    QLabel* m_mobileValue;
    QLabel* m_inviteCode;
    QLabel* m_liveUrl;
    QFrame* m_frameLive;
    QToolButton* m_copyLiveUrl;
    QLabel* m_livePsw;
    QLabel* m_livePswValue;
    QLabel* m_creator;
    AvatarLabel* m_creatorAvatar;
    AutoElideLabel* m_creatorName;
    QPushButton* m_copyInfo;
};
