/*
 * Builds the details form, fills it from the meeting record and copies single fields to the
 * clipboard. The constructor lays out the widgets, fills them through initDetails and fixes the
 * size; each later opening goes through setVisible, which renews the captions and the parts that
 * may have changed since. Texts that are copied but not displayed, such as the links and the
 * invitation, are kept as dynamic properties on their copy buttons. The click handlers read them
 * back, and all copying ends in copyDetails.
 */
#include "MeetingDetailsView.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include "AppData.h"
#include "ClassroomServices.h"
#include "labels/AutoElideLabel.h"
#include "labels/AvatarLabel.h"
#include "util/Singleton.h"
#include "util/Utils.h"
#include "window/TranslucentWindow.h"

namespace {

// The fields show the meeting's own texts (a topic, a password) as written: read as markup, a
// topic such as "Maths <Grade 5>" would lose its words.
QLabel* label(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    return b;
}

}  // namespace

MeetingDetailsView::MeetingDetailsView(QWidget* parent) : QDialog(parent)
{
    // The form comes first, since initDetails writes to its widgets, and the size last, since it
    // depends on the style sheet and on which rows are hidden.
    buildForm();
    zuv::platform::makeTranslucentWindow(this, 8);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    ReloadStyleSheet(this, QStringLiteral(":/qss/%1.qss").arg("MeetingDetailsView"),
                     Singleton<AppData>::instance()->GetDPI(this));
    initDetails();
    // initDetails sets this too, but returns early when there is no meeting record.
    m_copyInfo->setProperty("role", "confirm");
    setFixedSize(sizeHint());
}

void MeetingDetailsView::buildForm()
{
    setObjectName("MeetingDetailsViewClass");
    resize(328, 250);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout");
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    // The layout keeps the dialog at its size hint, so a hidden row leaves no gap at the bottom.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* frame = new QFrame(this);
    frame->setObjectName("frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* v3 = new QVBoxLayout(frame);
    v3->setObjectName("verticalLayout_3");
    v3->setSpacing(16);
    v3->setContentsMargins(16, 16, 16, 16);
    v3->setSizeConstraint(QLayout::SetFixedSize);

    auto* v2 = new QVBoxLayout;
    v2->setObjectName("verticalLayout_2");
    v2->setSpacing(6);
    m_topic = label(frame, "labelTopic");
    m_topic->setWordWrap(true);
    auto* h4 = new QHBoxLayout;
    h4->setObjectName("horizontalLayout_4");
    h4->setSpacing(10);
    m_network = label(frame, "labelNetwork");
    m_networkTip = label(frame, "labelNetworkTip");
    m_networkTip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    h4->addWidget(m_network);
    h4->addWidget(m_networkTip);
    v2->addWidget(m_topic);
    v2->addLayout(h4);
    v3->addLayout(v2);
    auto* hline = label(frame, "HLine");
    hline->setMaximumHeight(1);
    v3->addWidget(hline);

    auto* grid = new QGridLayout;
    grid->setObjectName("gridLayout");
    grid->setSpacing(6);
    grid->setHorizontalSpacing(24);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // Puts a right-aligned caption into column 0 of a row and returns it, so that it can be
    // renamed or hidden together with its value in column 1. Rows 0 to 5 are id, password,
    // dial-in, live link, live password and creator.
    const auto caption = [&](const char* name, const QString& text, int row) {
        QLabel* l = label(frame, name, text);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, 0);
        return l;
    };
    m_id = caption("labelID", tr("Meeting ID"), 0);
    auto* h = new QHBoxLayout;
    h->setObjectName("horizontalLayout");
    h->setSpacing(8);
    m_idValue = label(frame, "labelIDValue");
    m_copyId = toolButton(frame, "toolButtonCopyID");
    m_copyLink = toolButton(frame, "toolButtonCopyLink", tr("Copy Link"));
    m_copyLink->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    h->addWidget(m_idValue);
    h->addWidget(m_copyId);
    h->addWidget(label(frame, "VLine"));
    h->addWidget(m_copyLink);
    h->addStretch();
    grid->addLayout(h, 0, 1);
    m_password = caption("labelPassword", tr("Meeting Password"), 1);
    m_passwordValue = label(frame, "labelPasswordValue");
    grid->addWidget(m_passwordValue, 1, 1);
    m_mobile = caption("labelMobile", tr("Mobile"), 2);
    auto* h5 = new QHBoxLayout;
    h5->setObjectName("horizontalLayout_5");
    h5->setSpacing(8);
    m_mobileValue = label(frame, "labelMobileValue");
    m_inviteCode = label(frame, "labelInviteCode");
    m_inviteCode->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    h5->addWidget(m_mobileValue);
    h5->addWidget(m_inviteCode);
    grid->addLayout(h5, 2, 1);
    m_liveUrl = caption("labelLiveUrl", tr("Live"), 3);
    // The live address itself is not displayed, only a button that copies it; the frame lets the
    // row's content be hidden in one call.
    m_frameLive = new QFrame(frame);
    m_frameLive->setObjectName("frameLive");
    auto* h7 = new QHBoxLayout(m_frameLive);
    h7->setObjectName("horizontalLayout_7");
    h7->setSpacing(6);
    h7->setContentsMargins(0, 0, 0, 0);
    m_copyLiveUrl = toolButton(m_frameLive, "toolButtonCopyLiveUrl", tr("Copy Live Link"));
    m_copyLiveUrl->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    h7->addWidget(m_copyLiveUrl);
    h7->addStretch();
    grid->addWidget(m_frameLive, 3, 1);
    m_livePsw = caption("labelLivePsw", tr("Live Password"), 4);
    m_livePswValue = label(frame, "labelLivePswValue");
    grid->addWidget(m_livePswValue, 4, 1);
    m_creator = caption("labelCreator", tr("Creator"), 5);
    auto* frame3 = new QFrame(frame);
    frame3->setObjectName("frame_3");
    auto* h6 = new QHBoxLayout(frame3);
    h6->setObjectName("horizontalLayout_6");
    h6->setSpacing(6);
    h6->setContentsMargins(0, 0, 0, 0);
    m_creatorAvatar = new AvatarLabel(frame3);
    m_creatorAvatar->setObjectName("labelCreatorAvatar");
    m_creatorName = new AutoElideLabel(frame3);
    m_creatorName->setObjectName("labelCreatorName");
    m_creatorName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    h6->addWidget(m_creatorAvatar);
    h6->addWidget(m_creatorName);
    grid->addWidget(frame3, 5, 1);
    v3->addLayout(grid, 1);

    m_copyInfo = new QPushButton(tr("Copy"), frame);
    m_copyInfo->setObjectName("pushButtonCopyInfo");
    m_copyInfo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_copyInfo->setFocusPolicy(Qt::NoFocus);
    v3->addWidget(m_copyInfo);

    // Connected by hand. The slot names also fit Qt's connectSlotsByName pattern, so calling that
    // as well would run each handler twice per click.
    connect(m_copyId, &QToolButton::clicked, this, &MeetingDetailsView::on_toolButtonCopyID_clicked);
    connect(m_copyLink, &QToolButton::clicked, this, &MeetingDetailsView::on_toolButtonCopyLink_clicked);
    connect(m_copyLiveUrl, &QToolButton::clicked, this,
            &MeetingDetailsView::on_toolButtonCopyLiveUrl_clicked);
    connect(m_copyInfo, &QPushButton::clicked, this, &MeetingDetailsView::on_pushButtonCopyInfo_clicked);
}

QString MeetingDetailsView::invitationText(const QString& plain, const QString& html)
{
    // With both texts empty the result is empty, and copyDetails then does nothing.
    if (!plain.isEmpty() || html.isEmpty()) return plain;
    // The clipboard gets text: the markup is rendered, not copied.
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

// Link and password are judged separately: each empty one hides its own caption and value. Used
// for the first fill and again at each opening, so a live stream set up in between appears.
void MeetingDetailsView::applyLive(const QString& url, const QString& password)
{
    // Written even when empty, so that no earlier link stays behind to be copied.
    m_copyLiveUrl->setProperty("url", url);
    m_frameLive->setVisible(!url.isEmpty());
    m_liveUrl->setVisible(!url.isEmpty());
    m_livePsw->setVisible(!password.isEmpty());
    m_livePswValue->setVisible(!password.isEmpty());
    m_livePswValue->setText(password);
}

// The number alone decides whether the row shows; a code without a number stays hidden. A code of
// 1234 reads "(code:1234)" in the untranslated text.
void MeetingDetailsView::applyMobile(const QString& number, const QString& code)
{
    m_mobileValue->setText(number);
    m_mobile->setVisible(!number.isEmpty());
    m_mobileValue->setVisible(!number.isEmpty());
    m_inviteCode->setVisible(!number.isEmpty());
    // An empty code leaves the label's text as it is, which is why initDetails clears it before
    // calling.
    if (!code.isEmpty()) m_inviteCode->setText(tr("(code:%1)").arg(code));
}

// Fills the whole form from the current record and leaves it untouched when there is none. Topic,
// id, password and creator are written here and not in setVisible, so a later change to them needs
// another call.
void MeetingDetailsView::initDetails()
{
    ClassroomServices* s = ClassroomServices::instance();
    const std::optional<ClassroomMeetingRecord> m = s->meetingRecord();
    if (!m) return;
    m_topic->setText(m->name);
    m_idValue->setText(formatMeeingNumber(m->conferenceId, " "));
    m_copyLink->setProperty("link", m->joinUrl);
    applyLive(m->liveUrl, m->livePassword);
    m_passwordValue->setText(m->attendeeKey);
    m_passwordValue->setVisible(!m->attendeeKey.isEmpty());
    m_password->setVisible(!m->attendeeKey.isEmpty());
    m_inviteCode->clear();
    applyMobile(m->telNumber, m->inviteCode);
    // A plain-text label: the name shows as written and nothing in it is read as markup, so it is
    // not escaped (escaped, "<" would show as "&lt;").
    m_creatorName->setText(m->creator);
    // A tooltip has no text format setting and detects markup by itself, so the name cannot be
    // passed as it stands.
    m_creatorName->setToolTip(PlainToolTip(m->creator));
    m_copyInfo->setProperty("invite", invitationText(m->invitePlain, m->inviteHtml));
    m_creatorAvatar->hide();
    m_copyInfo->setProperty("role", "confirm");
    const std::optional<ClassroomParticipant> me = s->myself();
    // With no own participant record the quality counts as 0.
    updateNetworkQuality(GetNetworkQuality(me ? me->networkQuality : 0));
}

// Takes the quality as a word. Only "good", "weak" and "bad" have a text of their own; any other
// word, the empty one included, reads as disconnected.
void MeetingDetailsView::updateNetworkQuality(const QString& word)
{
    m_network->setProperty("quality", word);
    // Changing a dynamic property does not by itself make Qt match the style sheet rules again.
    updateStyle(m_network);
    if (word == QLatin1String("good"))
        m_networkTip->setText(tr("Network well"));
    else if (word == QLatin1String("weak"))
        m_networkTip->setText(tr("Network poor"));
    else if (word == QLatin1String("bad"))
        m_networkTip->setText(tr("Network bad"));
    else
        m_networkTip->setText(tr("Network disconnect"));
}

// The common end of the four copy buttons. An empty text leaves the clipboard as it was and shows
// no toast, so the user is not told of a copy that did not happen.
void MeetingDetailsView::copyDetails(const QString& text)
{
    if (text.isEmpty()) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    // Looked up in the translation context of QApplication, not of this class, so the translation
    // has to be filed there.
    ClassroomServices::instance()->showToast(0, QApplication::tr("Copy success"), 1);
}

void MeetingDetailsView::on_toolButtonCopyID_clicked()
{
    // The displayed id is grouped with spaces for reading: "123 456 789" is copied as "123456789".
    copyDetails(m_idValue->text().remove(QRegularExpression("\\s")));
}

void MeetingDetailsView::on_toolButtonCopyLink_clicked()
{
    copyDetails(m_copyLink->property("link").toString());
}

void MeetingDetailsView::on_toolButtonCopyLiveUrl_clicked()
{
    copyDetails(m_copyLiveUrl->property("url").toString());
}

void MeetingDetailsView::on_pushButtonCopyInfo_clicked()
{
    copyDetails(m_copyInfo->property("invite").toString());
}

// Qt's show calls end up here, which makes it the one place to refresh before the window appears.
void MeetingDetailsView::setVisible(bool visible)
{
    // Hiding, or showing what is already visible, changes no content: only the step from hidden to
    // visible refreshes.
    if (!visible || isVisible()) {
        QDialog::setVisible(visible);
        return;
    }
    ClassroomServices* s = ClassroomServices::instance();
    const bool teaching = s->roomMode() == 2;
    // Set both ways at each opening, because the room mode may differ from the one at the last
    // opening.
    m_id->setText(teaching ? tr("Class ID") : tr("Meeting ID"));
    m_password->setText(teaching ? tr("Class Password") : tr("Meeting Password"));
    m_copyInfo->setText(teaching ? tr("Copy Class Info") : tr("Copy"));
    // Without a record the dialog still opens, with the values it had.
    if (const std::optional<ClassroomMeetingRecord> m = s->meetingRecord()) {
        applyLive(m->liveUrl, m->livePassword);
        m_copyInfo->setProperty("invite", invitationText(m->invitePlain, m->inviteHtml));
        // isHidden tells whether the caption itself was hidden, while isVisible would be false for
        // every child of a closed dialog. The test therefore means that the last fill found no
        // number; a row that already shows is left alone.
        if (m_mobile->isHidden()) applyMobile(m->telNumber, m->inviteCode);
        // Rows may have come or gone, so the fixed size is taken again.
        setFixedSize(sizeHint());
    }
    QDialog::setVisible(true);
}

bool MeetingDetailsView::event(QEvent* event)
{
    // Qt sends this event on gaining activation as well as on losing it, hence the check. When
    // another application takes over, activeWindow is null and the pop-up closes too.
    if (event->type() == QEvent::ActivationChange && QApplication::activeWindow() != this) close();
    return QWidget::event(event);
}
