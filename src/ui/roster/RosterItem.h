/*
 * Ties one shared StudentInfo record to the widgets of a single row. Notices arrive in the on_sig_
 * slots together with a uid, button clicks arrive in the on_..._clicked slots, and private
 * p_update methods cover one part of the row each. The list view hands its own registry and road
 * to the rows it creates, so rows and list draw on the same sources.
 */
#pragma once

#include <QSharedPointer>
#include <QWidget>

#include "RosterRegistry.h"
#include "RosterRoad.h"

class QAction;
class QListWidget;
class QMenu;
class QPushButton;
class RosterNameLabel;

// One participant in the participant list: name with role suffix and rename, and the status buttons
// through which the host changes the participant's rights. The row shows what the registry reports
// and sends every change to the meeting. Main thread.
class RosterItem : public QWidget {
    Q_OBJECT
public:
    RosterItem(QSharedPointer<StudentInfo> record, QListWidget* list, QWidget* parent = nullptr,
               RosterRegistry* registry = RosterRegistry::instance(),
               RosterRoad road = RosterRoad::conference());
    ~RosterItem() override;

    void onMeetingModeChanged();
    void updateClickableStyle(bool hovered);

    // Shares ownership, so the record stays alive for the caller even after a rebuild has deleted
    // this row.
    QSharedPointer<StudentInfo> record() const { return m_record; }
    QString rtcUid() const { return m_record ? m_record->userId : QString(); }
    void setRowIndex(int index) { m_index = index; }
    RosterNameLabel* nameLabel() const { return m_name; }

signals:
    // Only announces the wish to remove someone; RosterListView::onKickout asks for confirmation
    // and carries it out.
    void kickout(QString rtcUid);

public slots:
    // The flags in these slots do not all point the same way: onStage and authorized name the
    // active state, while off, lowered and muted name the inactive one.
    void on_sig_onStageStatusChanged(const QString& uid, bool onStage);
    void on_sig_authorizedChanged(const QString& uid, bool authorized);
    void on_sig_userVideoStatusChanged(const QString& uid, const QString& deviceId, bool off);
    void on_sig_userRaiseHandStatusChanged(const QString& uid, bool lowered);
    void on_sig_chatMutedStatusChanged(const QString& uid);
    void on_sig_rewardChanged(const QString& uid, int reward);
    void on_sig_chatroomMuteStatusChanged();
    void on_sig_nameChanged(const QString& uid, const QString& name);
    // RosterListView invokes this slot by its name as a string, so a changed name or parameter
    // list still compiles and fails only at run time.
    void on_sig_userAudioStatusChanged(const QString& uid, bool muted);

    void on_sig_nameMoreBtn_clicked(QMenu* menu, QPoint pos);
    void on_sig_nameEditFinished(const QString& text);
    void on_sig_moreMenuClicked(QAction* action);

    void on_authorizeBtn_clicked();
    void on_microphoneBtn_clicked();
    void on_cameraBtn_clicked();
    void on_prizeBtn_clicked();
    void on_forbidBtn_clicked();
    void on_handupBtn_clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StudentState state() const;
    // With a null record no uid matches, not even an empty one.
    bool mine(const QString& uid) const { return m_record && uid == m_record->userId; }
    bool chatMuted(const StudentState& s, const RosterRoad::Meeting& meeting) const;
    void setIcon(QPushButton* button, const char* path);
    void p_updateName();
    void p_updateAuthorizeStatus();
    void p_updateForbidStatus();
    void p_updateAudioStatus();
    void p_updateCameraStatus();
    void p_updatePrize();
    void p_updateMachineType();
    void p_updateHandup();
    void deviceClicked(int device);

    QSharedPointer<StudentInfo> m_record;
    QListWidget* m_list = nullptr;
    // Borrowed: the list view passes the same pointer to each row.
    RosterRegistry* m_registry = nullptr;
    RosterRoad m_road;
    // Stays -1 until the list view numbers the row, counting from 0 on each page.
    int m_index = -1;
    RosterNameLabel* m_name = nullptr;
    QWidget* m_authorizeBox = nullptr;
    QWidget* m_forbidBox = nullptr;
    QWidget* m_prizeBox = nullptr;
    QWidget* m_handupBox = nullptr;
    QPushButton* m_authorize = nullptr;
    QPushButton* m_microphone = nullptr;
    QPushButton* m_camera = nullptr;
    QPushButton* m_prize = nullptr;
    QPushButton* m_forbid = nullptr;
    QPushButton* m_handup = nullptr;
    QPushButton* m_machine = nullptr;
};
