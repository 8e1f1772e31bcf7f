/*
 * Puts the roster on screen one page at a time, with slots for registry events, for clicks and
 * typing, and for the refresh timer. What these paths share is the page index, the stale flag and
 * the registry pointer. Records arrive as shared pointers whose fields may be written on another
 * thread, so the registry's stateOf is the way to read them.
 */
#pragma once

#include <QSharedPointer>
#include <QWidget>

#include "RosterRegistry.h"
#include "RosterRoad.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QEditLabel;
class QTimer;

// The participant list: the host and the room-wide controls, a search field, the counts, and one page
// of ten rows. Roster events only mark the page; a one-second timer rebuilds it, so bursts cost one
// rebuild a second. Main thread.
class RosterListView : public QWidget {
    Q_OBJECT
public:
    // Also the countPerPage unit of RosterRegistry::getStudents: 23 records make three pages, the
    // last with three rows.
    static constexpr unsigned kPerPage = 10;

    // The defaults are evaluated when a caller leaves them out, as RosterPanel::open does; that
    // call then creates the process-wide registry if it does not exist yet.
    explicit RosterListView(QWidget* parent = nullptr, RosterRegistry* registry = RosterRegistry::instance(),
                            RosterRoad road = RosterRoad::conference());
    ~RosterListView() override;

    void onMeetingModeChanged();

    unsigned currentPage() const { return m_currentPage; }
    bool needRefresh() const { return m_needRefresh; }
    int rebuilds() const { return m_rebuilds; }
    QListWidget* listWidget() const { return m_list; }
    QTimer* refreshTimer() const { return m_refreshTimer; }

public slots:
    void on_sig_addStudent(QSharedPointer<StudentInfo> record);
    void on_sig_removeStudent(const QString& uid);
    void on_sig_networkError();
    // lowered is the inverse of the record's handUp: true means the hand went down. The registry's
    // signal has a third argument, which Qt lets a slot leave out.
    void on_sig_userRaiseHandStatusChanged(const QString& uid, bool lowered);
    void on_sig_nameChanged(const QString& uid, const QString& name);
    void on_userAudioStatusChanged(const QString& uid, bool muted);
    void on_searchTextChanged(const QString& text);
    void on_searchEdit_textEdited(const QString& text);
    void on_searchCancelBtn_clicked();
    void on_preBtn_clicked();
    void on_nextBtn_clicked();
    void on_videoControlBtn_clicked();
    void on_audioControlBtn_clicked();
    void on_unmuteAllBtn_clicked();
    void on_stageControlBtn_clicked();
    void on_handControlBtn_clicked();
    void on_lockControlBtn_clicked();
    void on_reclaimControlBtn_clicked();
    void onMeetingLockedChanged(bool locked);
    void on_refresh_timeout();
    void on_resetView();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildForm();
    void onKickout(const QString& uid);
    void p_refreshHeaderInformation();
    void p_updateTeacherInfo();
    void p_updateStudentNumber();
    void p_updateHandupNumber();
    void p_updateList(unsigned page, const QString& text);
    void p_refreshStudents(const QList<QSharedPointer<StudentInfo>>& records);
    void p_triggerOneSecondRefresh() { m_needRefresh = true; }
    void p_wheatherShowAuthorize();
    void p_wheatherShowForbid();
    void p_wheatherShowPrize();

    // A plain pointer, not owned through a smart pointer: the registry has to outlive the view.
    // The default one is a function-local static.
    RosterRegistry* m_registry;
    RosterRoad m_road;
    // Zero-based, like the registry's page argument. Being unsigned, it would wrap to a huge
    // number if decremented at 0.
    unsigned m_currentPage = 0;
    // Starts true, so the page counts as stale before the first roster event.
    bool m_needRefresh = true;
    int m_rebuilds = 0;
    QTimer* m_refreshTimer = nullptr;

    QLabel* m_lbTeacher = nullptr;
    QEditLabel* m_teacherContainer = nullptr;
    QWidget* m_nameContainer = nullptr;
    QLabel* m_lbTeacherName = nullptr;
    QPushButton* m_renameBtn = nullptr;
    QPushButton* m_videoControl = nullptr;
    QPushButton* m_audioControl = nullptr;
    QPushButton* m_unmuteAll = nullptr;
    QPushButton* m_stageControl = nullptr;
    QPushButton* m_handControl = nullptr;
    QPushButton* m_lockControl = nullptr;
    QPushButton* m_reclaimControl = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QPushButton* m_searchCancel = nullptr;
    QLabel* m_hdStudentNumber = nullptr;
    QLabel* m_hdAuthorize = nullptr;
    QLabel* m_hdMicrophone = nullptr;
    QLabel* m_hdCamera = nullptr;
    QLabel* m_hdPrize = nullptr;
    QLabel* m_hdForbid = nullptr;
    QLabel* m_hdHandup = nullptr;
    QLabel* m_hdMachine = nullptr;
    QListWidget* m_list = nullptr;
    QWidget* m_emptyWidget = nullptr;
    QPushButton* m_preBtn = nullptr;
    QLabel* m_pageLabel = nullptr;
    QPushButton* m_nextBtn = nullptr;
};
