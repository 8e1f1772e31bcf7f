#include "ApplyJoinItem.h"

#include <labels/AvatarLabel.h>

#include <QHBoxLayout>
#include <QPointer>
#include <thread>

#include "AdmissionService.h"

ApplyJoinItem::ApplyJoinItem(QSharedPointer<ApplyUserInfo> record, AdmissionService* service,
                             AdmissionRoad road, QWidget* parent)
    : QWidget(parent), m_record(std::move(record)), m_service(service), m_road(std::move(road))
{
    setObjectName(QStringLiteral("ApplyJoinItem"));
    resize(400, 80);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    m_avatar = new AvatarLabel(this);
    m_avatar->setObjectName(QStringLiteral("lbAvatar"));
    m_name = new QLabel(QStringLiteral("TextLabel"), this);
    m_name->setObjectName(QStringLiteral("nameLabel"));
    m_name->setTextFormat(Qt::PlainText);
    m_agree = new QPushButton(this);
    m_agree->setObjectName(QStringLiteral("agreeBtn"));
    m_agree->setToolTip(tr("Agree link"));
    m_reject = new QPushButton(this);
    m_reject->setObjectName(QStringLiteral("rejectBtn"));
    m_reject->setToolTip(tr("Reject link"));
    m_kick = new QPushButton(this);
    m_kick->setObjectName(QStringLiteral("kickBtn"));
    m_kick->setToolTip(tr("Kickout"));
    m_connection = new QLabel(tr("Speaking..."), this);
    m_connection->setObjectName(QStringLiteral("lbConnection"));
    m_connection->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QWidget* w : {static_cast<QWidget*>(m_avatar), static_cast<QWidget*>(m_name),
                       static_cast<QWidget*>(m_agree), static_cast<QWidget*>(m_reject),
                       static_cast<QWidget*>(m_kick), static_cast<QWidget*>(m_connection)})
        layout->addWidget(w);
    QMetaObject::connectSlotsByName(this);

    connect(&m_timer, &QTimer::timeout, this, &ApplyJoinItem::onSigTimeout);
    const QString shown = m_record->userName.isEmpty() ? m_record->userId : m_record->userName;
    m_name->setText(m_name->fontMetrics().elidedText(shown, Qt::ElideRight, 100));
    m_agree->setStyleSheet(QStringLiteral(
        "QPushButton{border-image:url(:/res/applyjoin/agreelink.png) 0 0 0 0 stretch stretch;}"));
    m_reject->setStyleSheet(QStringLiteral(
        "QPushButton{border-image:url(:/res/applyjoin/rejectlink.png) 0 0 0 0 stretch stretch;}"));
    m_kick->setStyleSheet(QStringLiteral(
        "QPushButton{border-image:url(:/res/applyjoin/kickoutlink.png) 0 0 0 0 stretch stretch;}"));
    showFace(Face::Applying);
    m_avatar->setAvatarUrl(m_record->userId, m_record->avatarUrl);
    if (m_record->joined.load()) showFace(Face::Joined);
    connect(m_service, &AdmissionService::sig_userAgreed, this, &ApplyJoinItem::on_sig_userAgreed);
    connect(m_service, &AdmissionService::sig_userJoined, this, &ApplyJoinItem::on_sig_userJoined);
}

ApplyJoinItem::~ApplyJoinItem() = default;

void ApplyJoinItem::showFace(Face face)
{
    m_face = face;
    m_agree->setVisible(face == Face::Applying);
    m_reject->setVisible(face == Face::Applying);
    m_kick->setVisible(face == Face::Joined);
    m_connection->setVisible(face == Face::Connecting);
}

void ApplyJoinItem::updateStateToApplying()
{
    m_timer.stop();
    showFace(Face::Applying);
}

void ApplyJoinItem::answer(bool accept, std::function<void(bool ok)> done)
{
    std::thread([reply = m_road.replyAppliedLinkUser, accept, uid = m_record->uid, userId = m_record->userId,
                 accountType = m_record->accountType, userName = m_record->userName, bid = m_record->bid,
                 done = std::move(done)] {
        done(reply(accept, uid, userId, accountType, userName, bid));
    }).detach();
}

void ApplyJoinItem::on_agreeBtn_clicked()
{
    m_record->agreed = true;
    const auto meeting = m_road.meeting();
    if (!meeting) {
        m_road.log(3,
                   QStringLiteral("[%1]:no meeting info found").arg(QStringLiteral("on_agreeBtn_clicked")));
        return;
    }
    // Full at the maximum or above: a count past the limit must not let one more in.
    if (m_road.participantsCount() >= meeting->maxNum) {
        const QString key = m_road.roomMode() == 2 ? tr("limit in class") : tr("limit in meeting");
        m_road.toast(QString(key).replace(QStringLiteral("%1"), QString::number(meeting->maxNum)));
        return;
    }
    QPointer<AdmissionService> service = m_service;
    answer(true, [service, record = m_record](bool ok) {
        if (!service) return;
        ok ? service->notifyApplierAgreed(record) : service->notifyNetworkError();
    });
}

void ApplyJoinItem::on_rejectBtn_clicked()
{
    if (!m_road.meeting()) {
        m_road.log(5,
                   QStringLiteral("[%1]:no meeting info found").arg(QStringLiteral("on_rejectBtn_clicked")));
        return;
    }
    QPointer<AdmissionService> service = m_service;
    answer(false, [service, record = m_record](bool ok) {
        if (!service) return;
        ok ? service->removeApplier(record) : service->notifyNetworkError();
    });
}

void ApplyJoinItem::on_kickBtn_clicked()
{
    if (m_road.kickoutByMeetingUid(m_record->uid) == 0)
        m_road.log(5, QStringLiteral("[%1]:meeting uid not found:%2")
                          .arg(QStringLiteral("on_kickBtn_clicked"), m_record->uid));
    m_service->removeApplier(m_record);
}

void ApplyJoinItem::showConnecting()
{
    m_connection->setText(QStringLiteral("%1(%2s)").arg(tr("Connecting")).arg(m_countdown));
}

void ApplyJoinItem::on_sig_userAgreed(QSharedPointer<ApplyUserInfo> applier)
{
    if (!applier || applier->uid != m_record->uid) return;
    showFace(Face::Connecting);
    m_countdown = 60;
    showConnecting();
    m_timer.start(1000);
}

void ApplyJoinItem::onSigTimeout()
{
    --m_countdown;
    showConnecting();
    if (m_countdown > 0) return;
    m_timer.stop();
    QSharedPointer<ApplyUserInfo> record = m_record;
    AdmissionRoad road = m_road;
    m_service->removeApplier(record);  // deletes this row later
    if (!road.meeting()) {
        road.log(5, QStringLiteral("[%1]:no meeting info found").arg(QStringLiteral("onSigTimeout")));
        return;
    }
    std::thread([reply = road.replyAppliedLinkUser, uid = record->uid, userId = record->userId,
                 accountType = record->accountType, userName = record->userName, bid = record->bid] {
        reply(false, uid, userId, accountType, userName, bid);
    }).detach();
}

void ApplyJoinItem::on_sig_userJoined(QSharedPointer<ApplyUserInfo> applier)
{
    if (!applier || applier->uid != m_record->uid) return;
    // A join told again (the host's own rejoin lists everybody anew) is no admission: whoever left
    // the stage since must not be put back on it with the microphone open.
    const bool admitted = m_face != Face::Joined;
    m_timer.stop();
    showFace(Face::Joined);
    m_name->setText(applier->userName);
    m_road.log(
        2, QStringLiteral("[%1]:user name:%2").arg(QStringLiteral("on_sig_userJoined"), applier->userName));
    if (admitted && !m_road.isUserOnStage(applier->rtcUid))
        m_road.bringOnStageWithMicrophone(applier->rtcUid);
}
