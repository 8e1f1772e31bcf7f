#include "MeetingLeaveDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

#include <zuvsdk/IParticipantInfo.h>

#include "ConferenceManager.h"
#include "ShareSelectDialog.h"
#include "dialogs/CustomMessageBox.h"
#include "labels/AvatarLabel.h"
#include "util/MacWidgetHelper.h"
#include "util/Utils.h"

namespace {

constexpr int kPerPage = 5;
constexpr int kAvatarSide = 64;  // the round picture of a 92 x 119 tile, its name below

QString text(const char* source)
{
    return QCoreApplication::translate("MeetingLeaveDialog", source);
}

QString qs(const wchar_t* value)
{
    return value ? QString::fromWCharArray(value) : QString();
}

QVBoxLayout* sideColumn(QWidget* parent, const char* top, QPushButton*& button, const char* name, const char* bottom)
{
    auto* column = new QVBoxLayout;
    auto* upper = new QLabel(parent);
    upper->setObjectName(top);
    button = new QPushButton(parent);
    button->setObjectName(name);
    auto* lower = new QLabel(parent);
    lower->setObjectName(bottom);
    column->addWidget(upper);
    column->addWidget(button);
    column->addWidget(lower);
    return column;
}

}  // namespace

MemberListItem::MemberListItem(QWidget* parent) : QWidget(parent)
{
    setObjectName("MemberListItem");
    resize(92, 119);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_2");
    QMargins m = outer->contentsMargins();
    m.setBottom(4);
    outer->setContentsMargins(m);
    auto* inner = new QVBoxLayout;
    inner->setSpacing(12);
    auto* row = new QHBoxLayout;
    lbAvatar = new AvatarLabel(this);
    lbAvatar->setObjectName("lbAvatar");
    lbAvatar->setImage(":/res/common/general_headsculpture_bitmap_square.png", ":/res/common/general_bitmap_head_bg.png");
    // A label without text has no width of its own: between the two stretches it would be a sliver.
    lbAvatar->setFixedSize(kAvatarSide, kAvatarSide);
    row->addStretch();
    row->addWidget(lbAvatar);
    row->addStretch();
    inner->addLayout(row, 1);
    labelName = new QLabel(this);
    labelName->setObjectName("labelName");
    // A participant's name as typed: never markup.
    labelName->setTextFormat(Qt::PlainText);
    labelName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    labelName->setAlignment(Qt::AlignCenter);
    inner->addWidget(labelName);
    outer->addLayout(inner);
}

void MemberListItem::setMemberInfo(QString meetingUid, QString name, QString avatarUrl)
{
    m_name = name;
    setToolTip(PlainToolTip(name));
    lbAvatar->setName(name);
    lbAvatar->setAvatarUrl(meetingUid, avatarUrl);
    updateNameText();
}

void MemberListItem::updateNameText()
{
    if (m_name.isEmpty()) return;
    labelName->setText(labelName->fontMetrics().elidedText(m_name, Qt::ElideRight, labelName->width()));
}

void MemberListItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateNameText();
}

MeetingLeaveDialog::MeetingLeaveDialog(QWidget* parent) : ZUVDialogExt(parent)
{
    setObjectName("MeetingLeaveDialog");
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_4");
    outer->setContentsMargins(30, 30, 30, 30);
    outer->setSpacing(24);
    lbText = new QLabel(text("To keep this meeting running, please assign a Host before you click Leave Meeting."), this);
    lbText->setObjectName("lbText");
    lbText->setAlignment(Qt::AlignCenter);
    lbText->setWordWrap(true);
    outer->addWidget(lbText);

    auto* h5 = new QHBoxLayout;
    auto* v3 = new QVBoxLayout;
    v3->setSpacing(24);
    h5->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    h5->addLayout(v3);
    h5->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    outer->addLayout(h5, 1);

    auto* h1 = new QHBoxLayout;
    auto* frameSearch = new QFrame(this);
    frameSearch->setObjectName("frameSearch");
    auto* h4 = new QHBoxLayout(frameSearch);
    h4->setContentsMargins(16, 1, 16, 1);
    h4->setSpacing(8);
    lineEditSearch = new QLineEdit(frameSearch);
    lineEditSearch->setObjectName("lineEditSearch");
    lineEditSearch->setPlaceholderText(text("Please input user name"));
    // Wide enough for its whole hint, in either language.
    lineEditSearch->setMinimumWidth(lineEditSearch->fontMetrics().horizontalAdvance(lineEditSearch->placeholderText()) + 24);
    lineEditSearch->setAttribute(Qt::WA_MacShowFocusRect, false);
    toolButtonClear = new QToolButton(frameSearch);
    toolButtonClear->setObjectName("toolButtonClear");
    toolButtonSearch = new QToolButton(frameSearch);
    toolButtonSearch->setObjectName("toolButtonSearch");
    h4->addWidget(lineEditSearch);
    h4->addWidget(toolButtonClear);
    h4->addWidget(toolButtonSearch);
    h1->addStretch();
    h1->addWidget(frameSearch);
    h1->addStretch();
    v3->addLayout(h1);

    auto* h3 = new QHBoxLayout;
    h3->addLayout(sideColumn(this, "labelLeft", btnLeft, "btnLeft", "labelLeft2"));
    memberListWidget = new QListWidget(this);
    memberListWidget->setObjectName("memberListWidget");
    memberListWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    memberListWidget->setFocusPolicy(Qt::NoFocus);
    memberListWidget->setContextMenuPolicy(Qt::NoContextMenu);
    memberListWidget->setFrameShape(QFrame::NoFrame);
    memberListWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memberListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memberListWidget->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    memberListWidget->setAutoScroll(false);
    memberListWidget->setDropIndicatorShown(false);
    memberListWidget->setFlow(QListView::LeftToRight);
    memberListWidget->setResizeMode(QListView::Adjust);
    memberListWidget->setViewMode(QListView::ListMode);
    memberListWidget->setItemAlignment(Qt::AlignCenter);
    memberListWidget->setItemDelegate(new CListWidgetDelegate(memberListWidget));
    h3->addWidget(memberListWidget);
    h3->addLayout(sideColumn(this, "labelRight", btnRight, "btnRight", "labelRight2"));
    v3->addLayout(h3);

    auto* h2 = new QHBoxLayout;
    h2->setSpacing(24);
    btnCancel = new QPushButton(text("Cancel"), this);
    btnCancel->setObjectName("btnCancel");
    btnLeaveMeeting = new QPushButton(text("Leave Meeting"), this);
    btnLeaveMeeting->setObjectName("btnLeaveMeeting");
    btnFinishMeeting = new QPushButton(text("End Meeting"), this);
    btnFinishMeeting->setObjectName("btnFinishMeeting");
    h2->addStretch();
    h2->addWidget(btnCancel);
    h2->addWidget(btnLeaveMeeting);
    h2->addWidget(btnFinishMeeting);
    h2->addStretch();
    outer->addLayout(h2);
    QMetaObject::connectSlotsByName(this);

    toolButtonClear->hide();
    toolButtonClear->setCursor(Qt::PointingHandCursor);
    toolButtonSearch->setCursor(Qt::PointingHandCursor);
    if (ConferenceManager::getInstance()->roomMode() == 2) {
        setWindowTitle(text("Exit class"));
        lbText->setText(text("To keep this class running, please assign a Host before you click Leave class."));
        btnLeaveMeeting->setText(text("Leave class"));
        btnFinishMeeting->setText(text("End class"));
    } else {
        setWindowTitle(text("Exit meeting"));
    }
    updateListData();
    updateListUI();
    if (memberListWidget->count() > 0) memberListWidget->setCurrentRow(0);
    btnCancel->setProperty("role", "cancel");
    setFixedSize(620, 400);
}

void MeetingLeaveDialog::updateListData()
{
    candidates.clear();
    ConferenceManager* cm = ConferenceManager::getInstance();
    std::vector<ZUVSDK::IParticipantInfo*> records;
    const int count = cm->getParticipantsCount();
    if (count > 0) cm->getParticipantsList(records, 0, count);
    const QString search = lineEditSearch->text();
    for (ZUVSDK::IParticipantInfo* r : records) {
        if (!r || r->isMyself() || r->isSipUser()) continue;
        if (!search.isEmpty() && !qs(r->getUserName()).contains(search, Qt::CaseInsensitive)) continue;
        candidates.append(r);
    }
    pageCount = (int(candidates.size()) + kPerPage - 1) / kPerPage;
}

void MeetingLeaveDialog::updateListUI()
{
    ClearListItems(memberListWidget);
    for (int i = currentPage * kPerPage; i < candidates.size() && memberListWidget->count() < kPerPage; ++i) {
        ZUVSDK::IParticipantInfo* r = candidates[i];
        if (r->isMyself() || r->isSipUser()) continue;
        auto* tile = new MemberListItem;
        tile->setMemberInfo(qs(r->getMeetingUid()), qs(r->getUserName()), qs(r->getAvatarUrl()));
        auto* item = new QListWidgetItem(memberListWidget);
        item->setData(Qt::UserRole, qs(r->getUserId()));
        item->setSizeHint(tile->size());
        memberListWidget->setItemWidget(item, tile);
    }
    btnLeft->setEnabled(currentPage > 0);
    btnRight->setEnabled(currentPage < pageCount - 1);
    const bool paging = candidates.size() > kPerPage;
    btnLeft->setVisible(paging);
    btnRight->setVisible(paging);
}

void MeetingLeaveDialog::on_lineEditSearch_textChanged(const QString& value)
{
    currentPage = 0;
    toolButtonSearch->setVisible(value.isEmpty());
    toolButtonClear->setVisible(!value.isEmpty());
    updateListData();
    updateListUI();
}

void MeetingLeaveDialog::on_toolButtonClear_clicked()
{
    lineEditSearch->clear();
}

void MeetingLeaveDialog::on_btnLeft_clicked()
{
    currentPage = std::max(0, currentPage - 1);
    updateListUI();
}

void MeetingLeaveDialog::on_btnRight_clicked()
{
    currentPage = std::min(currentPage + 1, pageCount - 1);
    updateListUI();
}

void MeetingLeaveDialog::on_btnCancel_clicked()
{
    reject();
}

void MeetingLeaveDialog::on_btnLeaveMeeting_clicked()
{
    QListWidgetItem* item = memberListWidget->currentItem();
    if (!item) {
        CustomMessageBox(this, ConferenceManager::getInstance()->getAppName(),
                         QApplication::translate("QApplication", "please assign a host."), QMessageBox::Ok,
                         QMessageBox::NoIcon, 400, 200, true);
        return;
    }
    ConferenceManager::getInstance()->changeHost(item->data(Qt::UserRole).toString().toStdWString());
    leaveResult = 0;
    accept();
}

void MeetingLeaveDialog::on_btnFinishMeeting_clicked()
{
    leaveResult = 1;
    accept();
}
