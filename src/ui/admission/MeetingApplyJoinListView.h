#pragma once

#include <ApplyJoinService.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include "AdmissionRoad.h"

class AdmissionService;
class ApplyJoinItem;

// The host's admission list: one row per link request, a hint when there is none, and the link
// switch. Main thread.
class MeetingApplyJoinListView : public QWidget {
    Q_OBJECT
public:
    explicit MeetingApplyJoinListView(QWidget* parent = nullptr, AdmissionService* service = nullptr,
                                      AdmissionRoad road = AdmissionRoad::conference());

    bool linkOpen() const { return m_linkOpen; }
    QList<ApplyJoinItem*> rows() const;

signals:
    void sig_titleChanged(const QString& title);

public slots:
    void on_sig_addUserItem(QSharedPointer<ApplyUserInfo> applier);
    void on_sig_removeUserItem(QSharedPointer<ApplyUserInfo> applier);
    void on_sig_linkSwitcherUpdated(int status);
    void on_sig_networkError();
    void on_sig_userReapplied(QSharedPointer<ApplyUserInfo> applier);
    void on_sig_appliedUserCleared();
    void on_switchButton_clicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void p_updateHint();
    void p_updateSwitcherText();
    void p_updateTitle();
    void takeRow(int index);

    QListWidget* m_list = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_switch = nullptr;
    AdmissionService* m_service;
    AdmissionRoad m_road;
    bool m_linkOpen = false;
};
