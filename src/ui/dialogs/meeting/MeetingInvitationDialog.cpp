/*
 * Shows a meeting invitation as read-only text and copies it to the clipboard. The data is either
 * handed in by the opener or read from ConferenceManager; in the second case initInvitation()
 * calls itself again by timer until a link or ready-made HTML has arrived. HTML takes precedence
 * over the text that invitationText() builds from a template. Copying takes what the browser
 * displays, so both kinds end up as plain text.
 */
#include "MeetingInvitationDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <zuvsdk/IMeetingService.h>

#include "ConferenceManager.h"
#include "ToastManager.h"
#include "util/Utils.h"

namespace {
// The document would read local files and resources by itself when the browser gives nothing.
class InertDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};
}  // namespace

InertTextBrowser::InertTextBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // Parented to the browser, which therefore destroys the document with itself.
    setDocument(new InertDocument(this));
    // A clicked link then just emits anchorClicked() instead of replacing the shown invitation.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant InertTextBrowser::loadResource(int, const QUrl&)
{
    // An invalid QVariant means there is no such resource, so images or style sheets named in the
    // invitation's HTML are not fetched.
    return QVariant();
}

MeetingInvitationDialog::MeetingInvitationDialog(QWidget* parent, std::optional<Invitation> invitation)
    : ZUVDialogExt(parent), m_invitation(std::move(invitation))
{
    setObjectName("MeetingInvitationDialog");
    setWindowTitle(tr("Meeting Invitation"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_4");
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bgFrame = new QFrame(this);
    bgFrame->setObjectName("bgFrame");
    outer->addWidget(bgFrame);
    auto* column = new QVBoxLayout(bgFrame);
    column->setContentsMargins(20, 0, 20, 20);
    auto* inner = new QVBoxLayout;
    inner->setSpacing(10);
    auto* tip = new QLabel(tr("Click the button to copy the information to the clipboard"), bgFrame);
    tip->setObjectName("labelTip");
    tip->setWordWrap(true);
    inner->addWidget(tip);
    textEditInviteInfo = new InertTextBrowser(bgFrame);
    textEditInviteInfo->setObjectName("textEditInviteInfo");
    textEditInviteInfo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    textEditInviteInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEditInviteInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEditInviteInfo->setContextMenuPolicy(Qt::NoContextMenu);
    inner->addWidget(textEditInviteInfo);
    column->addLayout(inner);
    btnCopyInfo = new QPushButton(tr("Copy the invitation"), bgFrame);
    btnCopyInfo->setObjectName("btnCopyInfo");
    btnCopyInfo->setProperty("role", "confirm");
    column->addWidget(btnCopyInfo);
    // The dialog deletes itself when closed, so it must be created with new, and a pointer kept
    // elsewhere must not outlive it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    QMetaObject::connectSlotsByName(this);
    // Writes into textEditInviteInfo, so it must come after the widgets are built.
    initInvitation();
    setFixedSize(480, 450);
}

QString MeetingInvitationDialog::invitationText(const Invitation& v)
{
    bool ok = false;
    // The creation time arrives as text holding milliseconds since the epoch. Text that is no
    // number counts as 0, which prints as 1970-01-01 00:00 in UTC; the output uses local time.
    const quint64 ms = v.createTime.toULongLong(&ok);
    const QString time = QDateTime::fromMSecsSinceEpoch(qint64(ok ? ms : 0)).toString("yyyy-MM-dd hh:mm");
    const QString pattern = QCoreApplication::translate("QApplication", "invitation content");
    // The order is fixed by the template: %1 is the user's name, %2 the meeting name, %3 the time
    // and %4 the number.
    const QString values[] = {v.myName, v.meetingName, time, formatMeeingNumber(v.number, "-")};
    // One pass over the template: a name holding "%2" keeps it, rather than taking the meeting's name.
    QString text;
    for (int i = 0; i < pattern.size(); ++i) {
        // At the last character there is no next one; the null QChar fails the range test, so a
        // trailing '%' is copied as it is.
        const QChar next = i + 1 < pattern.size() ? pattern[i + 1] : QChar();
        if (pattern[i] == QLatin1Char('%') && next >= QLatin1Char('1') && next <= QLatin1Char('4')) {
            // For "%2", '2' - '1' gives index 1, the meeting name, and the extra step skips the
            // digit. "%5" is outside the range and is copied unchanged.
            text += values[next.unicode() - '1'];
            ++i;
        } else {
            text += pattern[i];
        }
    }
    if (!v.joinUrl.isEmpty())
        text += QStringLiteral("\r\n") + QCoreApplication::translate("QApplication", "invite url:") + v.joinUrl;
    return text;
}

void MeetingInvitationDialog::initInvitation()
{
    // An invitation handed in by the opener is used as given. One read from the record is read
    // again on each timer call, so late values replace earlier ones.
    if (!m_invitation || m_fromRecord) {
        ConferenceManager* cm = ConferenceManager::getInstance();
        ZUVSDK::IMeetingInfo* info = cm->getMeetingInfo();
        ZUVSDK::IParticipantInfo* me = cm->getMyselfInfo();
        if (!info || !me) return;
        // Turns a null pointer from the SDK into an empty string.
        auto wide = [](const wchar_t* s) { return s ? QString::fromWCharArray(s) : QString(); };
        // The values are assigned by position, so their order must match the members of
        // Invitation.
        m_invitation = Invitation{wide(me->getUserName()),    wide(info->getName()),
                                  wide(info->getCreateTime()), wide(info->getConferenceId()),
                                  wide(info->getJoinUrl()),    wide(info->getInviteContent(true))};
        // Marks the data as re-readable before the retry is scheduled. The counter allows 30
        // retries one second apart after the first read, and the timer is tied to this dialog, so
        // it does not fire once the dialog is gone.
        m_fromRecord = true;
        // Opened before the invitation came: read again until it has its link (at most 30 s).
        if (m_invitation->joinUrl.isEmpty() && m_invitation->inviteHtml.isEmpty() && m_rereads++ < 30)
            QTimer::singleShot(1000, this, &MeetingInvitationDialog::initInvitation);
    }
    if (!m_invitation->inviteHtml.isEmpty()) {
        textEditInviteInfo->setHtml(m_invitation->inviteHtml);
        return;
    }
    // Runs on each pass, so the text built from what is known so far is shown while the link is
    // still awaited.
    textEditInviteInfo->setPlainText(invitationText(*m_invitation));
}

void MeetingInvitationDialog::on_btnCopyInfo_clicked()
{
    // Drops the markup of an HTML invitation, so the text can be pasted anywhere.
    const QString text = textEditInviteInfo->toPlainText();
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    // A confirmation: the common toast with the success icon.
    if (ToastManager* toast = ToastManager::getInstance())
        toast->showToast(QCoreApplication::translate("QApplication", "Copy success"), window(), 1, Qt::AlignTop);
}
