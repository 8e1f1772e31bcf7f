/*
 * Builds the participant panel and keeps it in step with the meeting: a host row with actions for
 * everyone, a search field, a paged list and a pager. Joins by non-hosts, departures, raised
 * hands, role changes and search edits set m_needRefresh; a one-second timer, started on the first
 * show, then rebuilds the page through p_updateList, so a burst of events costs one rebuild. The
 * pager buttons rebuild at once. Browsing and searching share the zero-based m_currentPage, which
 * p_updateList clamps to the pages that exist.
 */
#include "RosterListView.h"

#include <SkinManager.h>
#include <AppData.h>
#include <QMeetingService.h>
#include <QUIService.h>
#include <labels/QEditLabel.h>
#include <util/Singleton.h>
#include <util/Utils.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "RosterItem.h"

namespace {

// Looks the key up in the "QApplication" translation context, whereas tr() in this class uses the
// class's own context. Moving a string from one to the other loses its translation unless the
// catalogue changes too.
QString app(const char* key)
{
    return QCoreApplication::translate("QApplication", key);
}

// Returns the same pointer with its concrete type, so a widget can be created, named and assigned
// in one expression.
template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace

// The registry must not be null: the header refresh at the end of the constructor already reads
// its counts. The rows are not built here but on the first show.
RosterListView::RosterListView(QWidget* parent, RosterRegistry* registry, RosterRoad road)
    : QWidget(parent), m_registry(registry), m_road(std::move(road))
{
    buildForm();
    // Matches slots such as on_preBtn_clicked to child objects by object name, so it has to follow
    // buildForm, which creates and names those children.
    QMetaObject::connectSlotsByName(this);

    // These signals do not follow the on_object_signal naming scheme or carry extra arguments, so
    // they are connected by hand; the lambdas drop the arguments that the slots do not take.
    connect(m_registry, &RosterRegistry::sig_userJoin, this, &RosterListView::on_sig_addStudent);
    connect(m_registry, &RosterRegistry::sig_userLeave, this,
            [this](const QString& uid, QSharedPointer<StudentInfo>) { on_sig_removeStudent(uid); });
    connect(m_registry, &RosterRegistry::sig_networkError, this, &RosterListView::on_sig_networkError);
    connect(
        m_registry, &RosterRegistry::sig_userRaiseHandStatusChanged, this,
        [this](const QString& uid, bool lowered, bool) { on_sig_userRaiseHandStatusChanged(uid, lowered); });
    connect(m_registry, &RosterRegistry::sig_nameChanged, this, &RosterListView::on_sig_nameChanged);
    connect(m_registry, &RosterRegistry::sig_userAudioStatusChanged, this,
            [this](const QString& uid, bool muted, bool, bool) { on_userAudioStatusChanged(uid, muted); });

    connect(m_searchEdit, &QLineEdit::textChanged, this, &RosterListView::on_searchTextChanged);
    // The host is looked up when the edit is finished, not when the connection is made, so the new
    // name goes to whoever is host at that moment. Without a host the edit is dropped.
    connect(m_teacherContainer, &QEditLabel::sgnNewText, this, [this](const QString& text) {
        const std::optional<RosterRoad::Host> host = m_road.host();
        if (!host) return;
        if (QUIService* ui = QUIService::getInstance()) emit ui->SgnModifyNickName(host->userId, text);
    });
    // A role change can alter which controls this user may see as well as the rows, so the header
    // is refreshed at once and the list on the next tick.
    connect(m_registry, &RosterRegistry::sig_userRoleChanged, this, [this](const QString&) {
        m_road.log(3, QStringLiteral("[%1]: host changed").arg(QStringLiteral("sig_userRoleChanged")));
        p_refreshHeaderInformation();
        m_needRefresh = true;
    });

    // The editable m_teacherContainer shows the host's name; the plain label and its rename button
    // stay hidden, although p_updateTeacherInfo keeps the label's text current.
    m_renameBtn->hide();
    m_nameContainer->hide();
    m_teacherContainer->setMaxLength(30);
    m_searchEdit->installEventFilter(this);
    // Rows must stay in the order the registry returns them, because paging and the row index both
    // depend on it.
    m_list->setSortingEnabled(false);
    // Holds because p_refreshStudents gives each item the same size hint; rows of differing height
    // would be laid out wrongly with this set.
    m_list->setUniformItemSizes(true);
    m_searchEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);

    // Status 9 is handled as locked and 10 as unlocked; other values leave the lock button as it
    // is.
    if (QMeetingService* meeting = QMeetingService::getInstance())
        connect(meeting, &QMeetingService::meetingStatusChanged, this,
                [this](int status, const QString&, int) {
                    if (status == 9) onMeetingLockedChanged(true);
                    if (status == 10) onMeetingLockedChanged(false);
                });

    // Adding the cancel button to this layout takes it out of the search row and makes it a child
    // of the line edit, where the stretch pushes it to the right end, 15 pixels from the edge.
    auto* inEdit = new QHBoxLayout(m_searchEdit);
    inEdit->setContentsMargins(0, 0, 15, 0);
    inEdit->addStretch();
    inEdit->addWidget(m_searchCancel, 0, Qt::AlignRight);
    // Without its own cursor the button would inherit the text cursor of the line edit around it.
    m_searchCancel->setCursor(Qt::ArrowCursor);
    m_searchCancel->hide();

    // Comes last because it writes to widgets from buildForm and reads the search text to choose
    // the headings.
    p_refreshHeaderInformation();
}

// The timer exists only if the panel has been shown at least once. As a child object it is deleted
// by Qt; stopping it here ends the ticks before the teardown of the children begins.
RosterListView::~RosterListView()
{
    if (m_refreshTimer) m_refreshTimer->stop();
}

// The object names are part of the wiring, not decoration: connectSlotsByName finds the click
// slots through them. Renaming "nextBtn", for example, would leave on_nextBtn_clicked unconnected
// with no compile error.
void RosterListView::buildForm()
{
    setObjectName(QStringLiteral("RosterListView"));
    resize(845, 431);
    setWindowTitle(tr("Form"));
    auto* root = named(new QVBoxLayout(this), "verticalLayout");
    root->setContentsMargins(16, 8, 16, 16);
    root->setSpacing(8);

    auto* teacherArea = named(new QWidget(this), "teacherArea");
    auto* teacherRow = named(new QHBoxLayout(teacherArea), "horizontalLayout");
    teacherRow->setSpacing(0);
    const QMargins tm = teacherRow->contentsMargins();
    teacherRow->setContentsMargins(tm.left(), 0, tm.right(), 0);
    m_lbTeacher = named(new QLabel(tr("Teacher:"), teacherArea), "lbTeacher");
    m_teacherContainer = named(new QEditLabel(teacherArea), "teacherContainer");
    m_teacherContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_nameContainer = named(new QWidget(teacherArea), "nameContainer");
    auto* nameRow = named(new QHBoxLayout(m_nameContainer), "horizontalLayout_6");
    nameRow->setContentsMargins(0, 0, 0, 0);
    m_lbTeacherName = named(new QLabel(QStringLiteral("TextLabel"), m_nameContainer), "lbTeacherName");
    // A participant chooses this text, so it is shown literally and not interpreted as rich text.
    m_lbTeacherName->setTextFormat(Qt::PlainText);
    m_renameBtn = named(new QPushButton(m_nameContainer), "renameBtn");
    nameRow->addWidget(m_lbTeacherName);
    nameRow->addWidget(m_renameBtn);
    auto* btnContainer = named(new QWidget(teacherArea), "btnContainer");
    auto* btnRow = named(new QHBoxLayout(btnContainer), "horizontalLayout_5");
    btnRow->setSpacing(20);
    btnRow->setContentsMargins(0, 0, 0, 0);
    // Buttons appear from left to right in the order of these calls, and each name has to match
    // its on_..._clicked slot.
    auto button = [&](const char* name, const QString& tip) {
        auto* b = named(new QPushButton(btnContainer), name);
        b->setToolTip(tip);
        btnRow->addWidget(b);
        return b;
    };
    m_videoControl = button("videoControlBtn", tr("Reset Cameras"));
    m_audioControl = button("audioControlBtn", tr("Mute Everyone"));
    m_unmuteAll = button("unmuteAllBtn", tr("Unmute all"));
    m_stageControl = button("stageControlBtn", tr("Everyone Off Stage"));
    m_handControl = button("handControlBtn", tr("Lower All Hands"));
    // The lock and reclaim tips depend on the meeting's state and mode, so they start empty and
    // are filled by onMeetingLockedChanged and p_refreshHeaderInformation.
    m_lockControl = button("lockControlBtn", QString());
    m_reclaimControl = button("reclaimControlBtn", QString());
    teacherRow->addWidget(m_lbTeacher);
    teacherRow->addWidget(m_teacherContainer);
    teacherRow->addWidget(m_nameContainer);
    teacherRow->addStretch();
    teacherRow->addWidget(btnContainer);
    root->addWidget(teacherArea);

    auto* searchArea = named(new QWidget(this), "searchArea");
    auto* searchRow = named(new QHBoxLayout(searchArea), "horizontalLayout_2");
    searchRow->setSpacing(0);
    searchRow->setContentsMargins(0, 0, 0, 0);
    m_searchEdit = named(new QLineEdit(searchArea), "searchEdit");
    m_searchEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_searchEdit->setPlaceholderText(tr("Search participants"));
    m_searchCancel = named(new QPushButton(searchArea), "searchCancelBtn");
    searchRow->addWidget(m_searchEdit);
    searchRow->addWidget(m_searchCancel);
    root->addWidget(searchArea);

    auto* listArea = named(new QWidget(this), "listArea");
    auto* listCol = named(new QVBoxLayout(listArea), "verticalLayout_2");
    listCol->setSpacing(0);
    listCol->setContentsMargins(1, 0, 1, 4);
    auto* header = named(new QWidget(listArea), "listHeader");
    header->setFixedHeight(48);
    auto* grid = named(new QGridLayout(header), "gridLayout");
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(14, 0, 4, 0);
    // Only column 0 is left-aligned, the others are centred. Numbers 2 and 5 are not used, so the
    // column number is not the position of a heading among its neighbours.
    auto head = [&](int column, const char* name, const QString& text) {
        auto* l = named(new QLabel(text, header), name);
        l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        l->setAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        grid->addWidget(l, 0, column);
        return l;
    };
    m_hdStudentNumber = head(0, "lbhdStudentNumber", tr("Students"));
    m_hdAuthorize = head(1, "lbhdAuthorize", tr("Authorize"));
    m_hdMicrophone = head(3, "lbhdMicrophone", tr("Microphone"));
    m_hdCamera = head(4, "lbhdCamera", tr("Camera"));
    m_hdPrize = head(6, "lbhdPrize", tr("Reward"));
    m_hdForbid = head(7, "lbhdForbid", tr("Chat"));
    m_hdHandup = head(8, "lbhdHandup", tr("Hand"));
    m_hdMachine = head(9, "lbhdMachine", tr("Device"));
    m_list = named(new QListWidget(listArea), "listWidget");
    m_emptyWidget = named(new QWidget(listArea), "emptyWidget");
    m_emptyWidget->setMinimumHeight(100);
    auto* emptyCol = named(new QVBoxLayout(m_emptyWidget), "verticalLayout_3");
    emptyCol->setSpacing(0);
    emptyCol->setContentsMargins(20, 40, 20, 20);
    auto* iconBox = named(new QWidget(m_emptyWidget), "widget");
    auto* iconRow = named(new QHBoxLayout(iconBox), "horizontalLayout_4");
    iconRow->addStretch();
    iconRow->addWidget(named(new QLabel(iconBox), "lbEmptyIcon"));
    iconRow->addStretch();
    auto* hint = named(new QLabel(tr("No results"), m_emptyWidget), "lbEmptyHint");
    hint->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(iconBox);
    emptyCol->addWidget(hint);
    // Takes the place of the list when a search finds nothing; p_refreshStudents shows one or the
    // other.
    m_emptyWidget->hide();
    listCol->addWidget(header);
    listCol->addWidget(m_list);
    listCol->addWidget(m_emptyWidget);
    // The rows take the height the panel has to spare; the search field and the host row keep theirs.
    root->addWidget(listArea, 1);

    auto* pager = named(new QHBoxLayout, "horizontalLayout_7");
    pager->addStretch();
    m_preBtn = named(new QPushButton(tr("Previous"), this), "preBtn");
    m_pageLabel = named(new QLabel(QStringLiteral("0/0"), this), "pageLabel");
    m_pageLabel->setMinimumWidth(50);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_nextBtn = named(new QPushButton(tr("Next"), this), "nextBtn");
    pager->addWidget(m_preBtn);
    pager->addWidget(m_pageLabel);
    pager->addWidget(m_nextBtn);
    root->addLayout(pager);

    // Each call puts its second widget right after its first, so the calls form a chain and must
    // keep their order. Left to creation order, the focus would reach the host row's buttons
    // before the search field.
    setTabOrder(m_searchEdit, m_searchCancel);
    setTabOrder(m_searchCancel, m_list);
    setTabOrder(m_list, m_renameBtn);
    setTabOrder(m_renameBtn, m_videoControl);
    setTabOrder(m_videoControl, m_audioControl);
    setTabOrder(m_audioControl, m_unmuteAll);
    setTabOrder(m_unmuteAll, m_stageControl);
    setTabOrder(m_stageControl, m_handControl);
    setTabOrder(m_handControl, m_lockControl);
    setTabOrder(m_lockControl, m_reclaimControl);
}

// Passes the change on to the existing rows without a rebuild. Only the current page has rows;
// other pages are built from fresh data when they are opened.
void RosterListView::onMeetingModeChanged()
{
    p_refreshHeaderInformation();
    for (int i = 0; i < m_list->count(); ++i)
        if (auto* row = qobject_cast<RosterItem*>(m_list->itemWidget(m_list->item(i))))
            row->onMeetingModeChanged();
}

// Reads the whole state again instead of applying a difference, so it can be called at any time
// and repeatedly. Mode 2 selects the classroom wording, any other mode the meeting wording.
void RosterListView::p_refreshHeaderInformation()
{
    const bool teaching = m_road.roomMode() == 2;
    setWindowTitle(teaching ? app("RosterList") : app("Participants"));
    m_lbTeacher->setText((teaching ? app("teacher") : app("host")) + QStringLiteral(": "));
    m_reclaimControl->setToolTip(teaching ? app("reclaimed teacher") : app("reclaimed host"));
    p_updateTeacherInfo();
    p_updateStudentNumber();
    p_updateHandupNumber();
    p_wheatherShowAuthorize();
    p_wheatherShowForbid();
    p_wheatherShowPrize();
    m_hdHandup->setVisible(!m_road.inBreakoutRoom());
    m_lockControl->setVisible(m_road.isMeHost());
    onMeetingLockedChanged(m_road.isMeetingLocked());
}

// The heading needs both conditions: mode 2 alone is not enough when the brush is not tied to
// authorization.
void RosterListView::p_wheatherShowAuthorize()
{
    m_hdAuthorize->setVisible(m_road.roomMode() == 2 && m_road.isBrushEnabledWithAuthorize());
}

void RosterListView::p_wheatherShowForbid()
{
    m_hdForbid->setVisible(m_road.isChatModuleValid());
}

void RosterListView::p_wheatherShowPrize()
{
    m_hdPrize->setVisible(m_road.roomMode() == 2);
}

void RosterListView::p_updateTeacherInfo()
{
    const std::optional<RosterRoad::Host> host = m_road.host();
    const QString name = host ? host->name : QStringLiteral("-");
    const QString role = host ? GlobalService::getInstance()->getUserRole(host->self, false) : QString();
    if (!name.isEmpty()) {
        // Only the name is cut to 150 pixels; the role is appended afterwards and so stays
        // readable behind a long name. The tooltip carries the uncut name.
        m_lbTeacherName->setText(m_lbTeacherName->fontMetrics().elidedText(name, Qt::ElideRight, 150) + role);
        m_lbTeacherName->setToolTip(PlainToolTip(name));
        m_teacherContainer->setText(name, role);
    } else {
        m_lbTeacherName->setText(app("TeacherNotJoined"));
        m_teacherContainer->setText(app("TeacherNotJoined"), QString());
    }
    const bool me = m_road.isMeHost();
    const std::optional<RosterRoad::Meeting> meeting = m_road.meeting();
    m_videoControl->setVisible(m_road.roomMode() == 2 && me);
    m_audioControl->setVisible(me);
    m_unmuteAll->setVisible(me);
    // Hidden when there is no meeting or its linkCount is 0, even for the host.
    m_stageControl->setVisible(meeting && meeting->linkCount > 0 && me);
    m_handControl->setVisible(me);
    // Offered to the creator only while someone else holds the host role; once the creator is host
    // again it disappears.
    m_reclaimControl->setVisible(m_road.isMeCreator() && !me);
    m_teacherContainer->setEditable(m_road.isNameLabelEditable());
}

// Shows the registry's count over all pages, so 12 participants fill "Student(%1)" with 12. During
// a search the number is left out, since it would not describe the matches listed below.
void RosterListView::p_updateStudentNumber()
{
    m_hdStudentNumber->setText(m_searchEdit->text().isEmpty() ? app("Student(%1)").arg(m_registry->count())
                                                              : app("Student"));
}

// Follows the same rule as the student heading: a number while browsing, none while searching.
void RosterListView::p_updateHandupNumber()
{
    m_hdHandup->setText(m_searchEdit->text().isEmpty() ? app("Handup(%1)").arg(m_registry->handupCount())
                                                       : app("Handup"));
}

// Fetches one page, clamps m_currentPage, rebuilds the rows and updates the pager. The page
// argument is a copy, so it still holds the requested page after the clamp, and comparing the two
// reveals a request past the end.
void RosterListView::p_updateList(unsigned page, const QString& text)
{
    m_road.log(
        2, QStringLiteral("[%1],page:%2 text:%3").arg(QStringLiteral("p_updateList")).arg(page).arg(text));
    StudentPage result = text.isEmpty() ? m_registry->getStudents(page, kPerPage)
                                        : m_registry->searchStudents(text, page, kPerPage);
    // A negative total counts as 0; converted directly to unsigned it would turn into a huge page
    // count.
    const unsigned total = result.second > 0 ? unsigned(result.second) : 0u;
    // Rounds up so that a partly filled last page counts: with 20 per page, 41 records give (41 +
    // 19) / 20 = 3 pages, and 40 give 59 / 20 = 2.
    const unsigned pages = (total + kPerPage - 1) / kPerPage;
    if (pages > 0 && m_currentPage >= pages) m_currentPage = pages - 1;
    // A search page past the end comes back empty; show the last page of matches instead.
    if (!text.isEmpty() && result.first.isEmpty() && page > m_currentPage && total > 0)
        result = m_registry->searchStudents(text, m_currentPage, kPerPage);
    p_refreshStudents(result.first);
    // The index is zero-based and the label one-based: index 1 of 3 pages reads "2/3". With no
    // pages it reads "0/0".
    m_pageLabel->setText(QStringLiteral("%1/%2").arg(pages > 0 ? m_currentPage + 1 : 0).arg(pages));
    m_preBtn->setEnabled(m_currentPage > 0);
    m_nextBtn->setEnabled(m_currentPage + 1 < pages);
    // Cleared here and not in the timer handler, so a rebuild started by a pager button or a show
    // also satisfies a pending request.
    m_needRefresh = false;
    ++m_rebuilds;
    m_road.log(2, QStringLiteral("[%1]end").arg(QStringLiteral("p_updateList")));
}

// Replaces the rows of the page completely. Old RosterItem widgets go away with their items, and
// their connections with them, so no pointer to a row may be kept across a call.
void RosterListView::p_refreshStudents(const QList<QSharedPointer<StudentInfo>>& records)
{
    m_road.log(2,
               QStringLiteral("[%1],size:[%2]").arg(QStringLiteral("p_refreshStudents")).arg(records.size()));
    m_list->clear();
    AppData* data = Singleton<AppData>::instance();
    int index = 0;
    for (const QSharedPointer<StudentInfo>& record : records) {
        // Passing the list as parent also inserts the item, which has to happen before
        // setItemWidget can attach a row to it.
        auto* item = new QListWidgetItem(m_list);
        item->setSizeHint(QSize(data->Scale(1), data->Scale(40)));
        // Created without a parent because setItemWidget hands the row over to the list.
        auto* row = new RosterItem(record, m_list, nullptr, m_registry, m_road);
        m_list->setItemWidget(item, row);
        row->setRowIndex(index++);
        item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
        connect(row, &RosterItem::kickout, this, &RosterListView::onKickout);
    }
    // The "No results" panel belongs to searches only; an empty roster without search text keeps
    // the empty list on screen.
    const bool noMatch = !m_searchEdit->text().isEmpty() && records.isEmpty();
    m_emptyWidget->setVisible(noMatch);
    m_list->setVisible(!noMatch);
}

// The answer has three outcomes: no value means the dialog was declined and nothing is sent, false
// removes the user for now, true removes them permanently. The usage record is written only after
// a removal was requested.
void RosterListView::onKickout(const QString& uid)
{
    const std::optional<bool> permanent = m_road.askKick(this);
    if (!permanent) return;
    m_road.kickoutUser(*permanent, uid);
    m_road.usage("com_meeting_host_hang_up", uid.toStdString(), "forever", *permanent ? 1 : 0);
}

void RosterListView::on_sig_addStudent(QSharedPointer<StudentInfo> record)
{
    if (!record) return;
    m_road.log(2, QStringLiteral("[%1]: %2").arg(QStringLiteral("on_sig_addStudent"), record->userId));
    // The host appears in the header and not as a new row, so neither the count nor the list needs
    // a refresh.
    if (record->host) {
        p_updateTeacherInfo();
        return;
    }
    p_updateStudentNumber();
    m_needRefresh = true;
}

void RosterListView::on_sig_removeStudent(const QString& uid)
{
    m_road.log(2, QStringLiteral("[%1]: %2").arg(QStringLiteral("on_sig_removeStudent"), uid));
    // Steps back when the current page has lost its last row. With 20 per page, index 2 and 40
    // people left, 2 * 20 >= 40 holds and the index becomes 1. The count is held at 0 or above
    // before the unsigned comparison.
    if (m_currentPage * kPerPage >= unsigned(std::max(0, m_registry->count())) && m_currentPage > 0)
        --m_currentPage;
    p_updateStudentNumber();
    p_updateHandupNumber();
    m_needRefresh = true;
}

void RosterListView::on_sig_networkError()
{
    m_road.warn(this, app("NetworkError"));
}

// The arguments are ignored because the number of raised hands is read again from the registry;
// the rows follow on the next tick.
void RosterListView::on_sig_userRaiseHandStatusChanged(const QString&, bool)
{
    p_refreshHeaderInformation();
    m_needRefresh = true;
}

// Only the host's name appears in the header, so other renames change nothing here and request no
// rebuild.
void RosterListView::on_sig_nameChanged(const QString& uid, const QString&)
{
    const std::optional<RosterRoad::Host> host = m_road.host();
    if (host && host->userId == uid) p_refreshHeaderInformation();
}

// Updates the matching row in place, so frequent microphone changes do not rebuild the page. A
// user on another page has no row here, and the loop then finds nothing.
void RosterListView::on_userAudioStatusChanged(const QString& uid, bool muted)
{
    for (int i = 0; i < m_list->count(); ++i) {
        auto* row = qobject_cast<RosterItem*>(m_list->itemWidget(m_list->item(i)));
        // Queued, so the row handles the change after the current signal has been delivered. If a
        // rebuild deletes the row first, Qt discards the pending call.
        if (row && row->rtcUid() == uid)
            QMetaObject::invokeMethod(row, "on_sig_userAudioStatusChanged", Qt::QueuedConnection,
                                      Q_ARG(QString, uid), Q_ARG(bool, muted));
    }
}

// Starts again at the first page, since an index from the previous result may not exist in the new
// one. The query itself waits for the timer, so fast typing leads to one search per tick and not
// one per key.
void RosterListView::on_searchTextChanged(const QString&)
{
    m_currentPage = 0;
    m_needRefresh = true;
}

void RosterListView::on_searchEdit_textEdited(const QString& text)
{
    m_searchCancel->setStyleSheet(text.isEmpty()
                                      ? QStringLiteral("border-image:url(:/res/roster/search_hint.svg);")
                                      : QStringLiteral("border-image:url(:/res/roster/search_cancel.svg);"));
}

void RosterListView::on_searchCancelBtn_clicked()
{
    // clear() emits textChanged, which resets the page and requests a refresh, but not textEdited,
    // which reports user edits only. The icon therefore has to be set here as well.
    m_searchEdit->clear();
    m_searchCancel->setStyleSheet(QStringLiteral("border-image:url(:/res/roster/search_hint.svg);"));
}

void RosterListView::on_preBtn_clicked()
{
    if (m_currentPage == 0) return;
    --m_currentPage;
    p_updateList(m_currentPage, m_searchEdit->text());
}

void RosterListView::on_nextBtn_clicked()
{
    // No upper check here: p_updateList disables the button on the last page and pulls the index
    // back if the list has shrunk since.
    ++m_currentPage;
    p_updateList(m_currentPage, m_searchEdit->text());
}

void RosterListView::on_videoControlBtn_clicked()
{
    m_registry->resetAllFreeLayoutVideos();
}

void RosterListView::on_audioControlBtn_clicked()
{
    // Emits a signal of the UI service, whose receivers do the muting; without a service the click
    // has no effect.
    if (QUIService* ui = QUIService::getInstance()) emit ui->SgnMuteAll();
}

void RosterListView::on_unmuteAllBtn_clicked()
{
    if (QUIService* ui = QUIService::getInstance()) emit ui->SgnUnMuteAll();
}

void RosterListView::on_stageControlBtn_clicked()
{
    m_road.downstageAll();
}

void RosterListView::on_handControlBtn_clicked()
{
    m_road.putDownAllHands();
}

void RosterListView::on_lockControlBtn_clicked()
{
    // The target is the opposite of the state stored by onMeetingLockedChanged: "1" requests
    // unlocking, "0" requests locking. The button itself does not change here; it follows when the
    // meeting reports its new state.
    const bool lock = m_lockControl->property("lockProperty").toInt() != 1;
    m_road.lockMeeting(lock);
    m_road.usage("com_meeting_change_lock_status", std::string(), "status", lock ? 1 : 0);
}

void RosterListView::on_reclaimControlBtn_clicked()
{
    m_road.reclaimHost();
}

// The single place where the lock state is stored. The property serves both the style sheet and
// the click handler, and because style rules are not evaluated again when a property changes,
// updateStyle has to come after it.
void RosterListView::onMeetingLockedChanged(bool locked)
{
    m_lockControl->setProperty("lockProperty", locked ? QStringLiteral("1") : QStringLiteral("0"));
    updateStyle(m_lockControl);
    if (m_road.roomMode() == 2)
        m_lockControl->setToolTip(locked ? app("Unlock Class") : app("Lock Class"));
    else
        m_lockControl->setToolTip(locked ? app("Unlock Meeting") : app("Lock Meeting"));
}

void RosterListView::on_refresh_timeout()
{
    m_road.log(2, QStringLiteral("[%1]: needRefresh:%2")
                      .arg(QStringLiteral("on_refresh_timeout"))
                      .arg(int(m_needRefresh)));
    // Ticks without a pending change end here, so rows are not recreated every second for nothing.
    if (!m_needRefresh) return;
    p_updateList(m_currentPage, m_searchEdit->text());
    // The headings are renewed too because they switch between a count and plain text with the
    // search field, and a search edit itself only sets the flag.
    p_updateHandupNumber();
    p_updateStudentNumber();
}

// Brings header and rows up to date at once, without waiting for a tick. The timer is created on
// the first call only; later calls keep the running one, so its timeout is never connected twice.
void RosterListView::on_resetView()
{
    p_refreshHeaderInformation();
    p_updateList(m_currentPage, m_searchEdit->text());
    if (!m_refreshTimer) {
        m_refreshTimer = new QTimer(this);
        connect(m_refreshTimer, &QTimer::timeout, this, &RosterListView::on_refresh_timeout);
        m_refreshTimer->start(1000);
    }
}

// Swallows Return and Enter in the search field. The search already follows the text, and in a
// dialog an unhandled Return would press the default button.
bool RosterListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_searchEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Rebuilds on each show, so the panel opens with current data even if no change was flagged.
void RosterListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    on_resetView();
}

void RosterListView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
}
