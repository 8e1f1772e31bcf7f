#pragma once

#include <ApplyJoinService.h>

#include <QLabel>
#include <QPushButton>
#include <QSharedPointer>
#include <QTimer>
#include <QWidget>

#include "AdmissionRoad.h"

class AdmissionService;
class AvatarLabel;

// One link request in the admission list: agree, reject, or kick once joined. Main thread; the
// server answers run on detached workers that hold only copies and the shared record.
class ApplyJoinItem : public QWidget {
    Q_OBJECT
public:
    ApplyJoinItem(QSharedPointer<ApplyUserInfo> record, AdmissionService* service, AdmissionRoad road,
                  QWidget* parent = nullptr);
    ~ApplyJoinItem() override;

    QSharedPointer<ApplyUserInfo> record() const { return m_record; }
    int countdown() const { return m_countdown; }
    QTimer& admissionTimer() { return m_timer; }
    void updateStateToApplying();

public slots:
    void on_agreeBtn_clicked();
    void on_rejectBtn_clicked();
    void on_kickBtn_clicked();
    void on_sig_userAgreed(QSharedPointer<ApplyUserInfo> applier);
    void on_sig_userJoined(QSharedPointer<ApplyUserInfo> applier);
    void onSigTimeout();

private:
    enum class Face { Applying, Connecting, Joined };
    void showFace(Face face);
    void showConnecting();
    // Sends the answer on a detached worker; then reports through the service.
    void answer(bool accept, std::function<void(bool ok)> done);

    AvatarLabel* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QPushButton* m_agree = nullptr;
    QPushButton* m_reject = nullptr;
    QPushButton* m_kick = nullptr;
    QLabel* m_connection = nullptr;
    QSharedPointer<ApplyUserInfo> m_record;
    AdmissionService* m_service;
    AdmissionRoad m_road;
    int m_countdown = 60;
    Face m_face = Face::Applying;
    QTimer m_timer;
};
