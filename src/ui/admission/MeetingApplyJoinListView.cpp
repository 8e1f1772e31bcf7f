#include "MeetingApplyJoinListView.h"

#include <util/Utils.h>

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <thread>

#include "AdmissionService.h"
#include "ApplyJoinItem.h"

MeetingApplyJoinListView::MeetingApplyJoinListView(QWidget* parent, AdmissionService* service,
                                                   AdmissionRoad road)
    : QWidget(parent), m_service(service ? service : AdmissionService::instance()), m_road(std::move(road))
{
    setObjectName(QStringLiteral("MeetingApplyJoinListView"));
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setStyleSheet(QStringLiteral("QListWidget::Item:hover{background:white; }"));
    m_hint = new QLabel(QStringLiteral("TextLabel"), this);
    m_hint->setObjectName(QStringLiteral("lbHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("QLabel{font-size:18px;color:#666666;}"));
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("widget"));
    bar->setMinimumSize(0, 80);
    bar->setMaximumSize(16777215, 80);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setObjectName(QStringLiteral("horizontalLayout"));
    barLayout->setSpacing(0);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_switch = new QPushButton(QStringLiteral("PushButton"), bar);
    m_switch->setObjectName(QStringLiteral("switchButton"));
    m_switch->setProperty("closehint", false);
    barLayout->addStretch();
    barLayout->addWidget(m_switch);
    barLayout->addStretch();
    layout->addWidget(m_list);
    layout->addWidget(m_hint);
    layout->addWidget(bar);
    QMetaObject::connectSlotsByName(this);

    connect(m_service, &AdmissionService::sig_addUserItem, this,
            &MeetingApplyJoinListView::on_sig_addUserItem);
    connect(m_service, &AdmissionService::sig_removeUserItem, this,
            &MeetingApplyJoinListView::on_sig_removeUserItem);
    connect(m_service, &AdmissionService::sig_linkSwitcherUpdated, this,
            &MeetingApplyJoinListView::on_sig_linkSwitcherUpdated);
    connect(m_service, &AdmissionService::sig_networkError, this,
            &MeetingApplyJoinListView::on_sig_networkError);
    connect(m_service, &AdmissionService::sig_userReapplied, this,
            &MeetingApplyJoinListView::on_sig_userReapplied);
    connect(m_service, &AdmissionService::sig_appliedUserCleared, this,
            &MeetingApplyJoinListView::on_sig_appliedUserCleared);
    p_updateHint();
    for (const auto& record : m_service->appliers()) on_sig_addUserItem(record);
}

QList<ApplyJoinItem*> MeetingApplyJoinListView::rows() const
{
    QList<ApplyJoinItem*> out;
    for (int i = 0; i < m_list->count(); ++i)
        if (auto* row = qobject_cast<ApplyJoinItem*>(m_list->itemWidget(m_list->item(i)))) out << row;
    return out;
}

void MeetingApplyJoinListView::on_sig_addUserItem(QSharedPointer<ApplyUserInfo> applier)
{
    if (!applier) return;
    auto* item = new QListWidgetItem(m_list);
    item->setSizeHint(QSize(1, 64));
    item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    m_list->setItemWidget(item, new ApplyJoinItem(applier, m_service, m_road));
    p_updateTitle();
    p_updateHint();
}

void MeetingApplyJoinListView::takeRow(int index)
{
    QListWidgetItem* item = m_list->item(index);
    if (QWidget* row = m_list->itemWidget(item)) {
        m_list->removeItemWidget(item);  // would delete at once; detach first
        row->hide();
        row->deleteLater();
    }
    delete m_list->takeItem(index);
}

void MeetingApplyJoinListView::on_sig_removeUserItem(QSharedPointer<ApplyUserInfo> applier)
{
    const QList<ApplyJoinItem*> all = rows();
    for (int i = 0; applier && i < all.size(); ++i)
        if (all.at(i)->record()->uid == applier->uid) {
            takeRow(i);
            break;
        }
    p_updateTitle();
    p_updateHint();
}

void MeetingApplyJoinListView::on_sig_linkSwitcherUpdated(int status)
{
    m_road.log(2, QStringLiteral("[%1]: %2.").arg(QStringLiteral("on_sig_linkSwitcherUpdated")).arg(status));
    m_linkOpen = status != 0;
    p_updateSwitcherText();
    p_updateHint();
}

void MeetingApplyJoinListView::on_sig_networkError()
{
    m_road.networkErrorBox(this);
}

void MeetingApplyJoinListView::on_sig_userReapplied(QSharedPointer<ApplyUserInfo> applier)
{
    if (!applier) return;
    for (ApplyJoinItem* row : rows())
        if (row->record()->uid == applier->uid) row->updateStateToApplying();
}

void MeetingApplyJoinListView::on_sig_appliedUserCleared()
{
    while (m_list->count() > 0) takeRow(0);
    // Refreshed like every other change of the rows, so title and hint do not show the old list.
    p_updateTitle();
    p_updateHint();
}

void MeetingApplyJoinListView::on_switchButton_clicked()
{
    if (!m_road.meeting()) {
        m_road.log(
            5, QStringLiteral("[%1]:no meeting info found").arg(QStringLiteral("on_switchButton_clicked")));
        return;
    }
    const bool wanted = !m_linkOpen;
    m_road.log(2, QStringLiteral("[%1]: asks %2.").arg(QStringLiteral("on_switchButton_clicked")).arg(int(wanted)));
    QPointer<AdmissionService> service = m_service;
    std::thread([enable = m_road.enableLiveLink, wanted, service] {
        if (enable(wanted) && service) service->updateLinkSwitcher(wanted ? 1 : 0);
    }).detach();
}

void MeetingApplyJoinListView::p_updateHint()
{
    const bool any = m_list->count() > 0;
    m_list->setVisible(any);
    m_hint->setVisible(!any);
    if (!any) m_hint->setText(m_linkOpen ? tr("NoBodyLinkedHint") : tr("NotAllowdLinkHint"));
}

void MeetingApplyJoinListView::p_updateSwitcherText()
{
    m_switch->setText(m_linkOpen ? tr("CloseLink") : tr("OpenLink"));
    m_switch->setProperty("closehint", m_linkOpen);
    updateStyle(m_switch);
}

void MeetingApplyJoinListView::p_updateTitle()
{
    const int n = m_list->count();
    emit sig_titleChanged(n > 0 ? QStringLiteral("%1(%2)").arg(tr("ApplyJoinList")).arg(n)
                                : tr("ApplyJoinList"));
}

void MeetingApplyJoinListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (const auto meeting = m_road.meeting()) m_linkOpen = meeting->linkSwitch == 1;
    p_updateSwitcherText();
    p_updateHint();
    // Its holder connects after making it, when the waiting requests have already been counted.
    p_updateTitle();
    m_service->setShouldUpdateBadge(false);
}

void MeetingApplyJoinListView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_service->setShouldUpdateBadge(true);
}
