/*
 * Shows the breakout message box in one of several faces, chosen by setBreakoutDlgType. The type
 * sets title, buttons and, for some types, the text; setInvitedToGroup or setAutoGoMainTime
 * supplies the text for the others. The countdown started by setAutoGoMainTime ends in accept(),
 * the same result as the confirm button. Choosing a type stops a running countdown, so the type
 * has to be set first and the countdown after it.
 */
#include "BreakoutMessageBoxDlg.h"

#include <AppData.h>
#include <ConferenceManager.h>
#include <util/Singleton.h>
#include <util/Utils.h>

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include "window/TranslucentWindow.h"

BreakoutMessageBoxDlg::BreakoutMessageBoxDlg(QWidget* parent, std::function<int()> roomMode)
    : QDialog(parent), m_roomMode(std::move(roomMode))
{
    // Without a function from the caller, the conference manager is asked for the room mode.
    if (!m_roomMode) m_roomMode = [] { return ConferenceManager::getInstance()->roomMode(); };
    setObjectName(QStringLiteral("BreakoutMessageBoxDlg"));
    resize(398, 185);
    setWindowTitle(tr("BreakoutMessageBoxDlg"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* inner = new QVBoxLayout(frame);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    inner->setSpacing(6);
    inner->setContentsMargins(24, 24, 24, 24);
    auto* top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout"));
    top->setSpacing(6);
    // A placeholder until a type is set; the text label below starts out the same way.
    m_title = new QLabel(QStringLiteral("TextLabel"), frame);
    m_title->setObjectName(QStringLiteral("labelTitle"));
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_close = new QToolButton(frame);
    m_close->setObjectName(QStringLiteral("toolButtonClose"));
    top->addWidget(m_title);
    top->addWidget(m_close);
    inner->addLayout(top);
    m_text = new QLabel(QStringLiteral("TextLabel"), frame);
    m_text->setObjectName(QStringLiteral("labelText"));
    m_text->setWordWrap(true);
    m_text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    inner->addWidget(m_text);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(16);
    buttons->addStretch();
    m_cancel = new QPushButton(frame);
    m_cancel->setObjectName(QStringLiteral("pushButtonCancel"));
    m_confirm = new QPushButton(frame);
    m_confirm->setObjectName(QStringLiteral("pushButtonConfirm"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    inner->addLayout(buttons);
    // Links the three buttons to their on_..._clicked slots by object name, so it must follow
    // their creation and naming.
    QMetaObject::connectSlotsByName(this);

    zuv::platform::makeTranslucentWindow(this, 8);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    SetDropShadowEffect(frame, 8);
    m_confirm->setProperty("role", "confirm");
    ReloadStyleSheet(this, QStringLiteral(":/qss/%1.qss").arg(QStringLiteral("BreakoutMessageBoxDlg")),
                     Singleton<AppData>::instance()->getDpiFromDeviceCaps());
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &BreakoutMessageBoxDlg::onCountdownTick);
}

BreakoutMessageBoxDlg::~BreakoutMessageBoxDlg()
{
    m_timer.stop();
}

void BreakoutMessageBoxDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each time over its window: left to the window manager, a frameless box may open at the
    // screen's corner, and a reused one where its window was the time before.
    setDialogCenter(this, nullptr);
}

void BreakoutMessageBoxDlg::setBreakoutDlgType(int type)
{
    // Keeps a countdown of the former face from rewriting the text or accepting the dialog under
    // the new one.
    m_timer.stop();
    struct Face {
        const char *title, *text, *cancel, *confirm, *role;
    };
    // The macros just mark the strings for translation. tr() looks them up when a face is applied,
    // so a static table still follows the current language.
    static const std::pair<int, Face> faces[] = {
        {0, {QT_TR_NOOP("Join discussion"), nullptr, QT_TR_NOOP("Later"), QT_TR_NOOP("Join"), "confirm"}},
        {2, {QT_TR_NOOP("The group discussion is over"), nullptr, nullptr, QT_TR_NOOP("Go to main"), "confirm"}},
        {3,
         {QT_TR_NOOP("Time out"), QT_TR_NOOP("Do you want to end all discussions immediately?"),
          QT_TR_NOOP("Go on"), QT_TR_NOOP("Finish now"), "warn"}},
        {4,
         {QT_TR_NOOP("Are you sure to finish the breakout room?"),
          QT_TR_NOOP("When the room is over, all members will back to the main session"),
          QT_TRANSLATE_NOOP("QApplication", "Cancel"), QT_TR_NOOP("Finish"), "warn"}},
    };
    // A type not in the table leaves title, text and buttons as they were.
    for (const auto& [t, face] : faces) {
        if (t != type) continue;
        m_title->setText(tr(face.title));
        // Types 0 and 2 bring no text of their own, so the label keeps its former content until
        // one of the other setters fills it.
        if (face.text) {
            // The other setters may have left the label on plain or rich text, so the format is
            // set back.
            m_text->setTextFormat(Qt::AutoText);
            m_text->setText(tr(face.text));
        }
        m_cancel->setVisible(face.cancel != nullptr);
        // The cancel text of type 4 is marked in the QApplication context and has to be looked up
        // there; tr() would search this class's context.
        if (face.cancel)
            m_cancel->setText(type == 4 ? QCoreApplication::translate("QApplication", face.cancel)
                                        : tr(face.cancel));
        m_confirm->setText(tr(face.confirm));
        m_confirm->setProperty("role", face.role);
        // Qt does not apply property selectors of a style sheet again by itself when a property
        // changes, so the button is restyled after its role is set.
        updateStyle(m_confirm);
    }
    update();
}

void BreakoutMessageBoxDlg::setAutoGoMainTime(int seconds)
{
    m_timer.stop();
    m_remaining = seconds;
    // The full number is shown at once, as the first tick comes a second later.
    updateCountDownText(seconds);
    if (!m_timer.isActive()) m_timer.start();
}

void BreakoutMessageBoxDlg::updateCountDownText(int seconds)
{
    const QString number = QStringLiteral("<font color=#3667FF>%1</font> ").arg(seconds);
    m_text->setTextFormat(Qt::RichText);
    m_text->setText(
        tr("After %1 seconds you will automatically back to the main session").replace("%1", number));
}

void BreakoutMessageBoxDlg::setInvitedToGroup(const QString& group)
{
    // Room mode 2 names the inviter a teacher, any other mode a host.
    const QString who = QCoreApplication::translate("QApplication", m_roomMode() == 2 ? "teacher" : "host");
    // The group's name as the server sends it: never markup.
    m_text->setTextFormat(Qt::PlainText);
    // Both values go into one arg() call, which fills the places in a single pass: a group name
    // that itself contains %1 stays as it is.
    m_text->setText(tr("The %1 invites you to join %2").arg(who, group));
}

void BreakoutMessageBoxDlg::onCountdownTick()
{
    // Compares the value before the decrement. Started with 3, the ticks show 2, then 1, and the
    // third accepts, so the wait is three seconds. A start of 0 or less accepts on the first tick.
    const int r = m_remaining--;
    if (r > 1) {
        updateCountDownText(r - 1);
        return;
    }
    m_timer.stop();
    accept();
}

void BreakoutMessageBoxDlg::on_toolButtonClose_clicked()
{
    // Rejects without cancelClicked, which lets a listener tell the close button from the cancel
    // button.
    reject();
}

void BreakoutMessageBoxDlg::on_pushButtonCancel_clicked()
{
    // Goes out before reject(), so listeners hear of the cancel before the dialog finishes.
    emit cancelClicked();
    reject();
}

void BreakoutMessageBoxDlg::on_pushButtonConfirm_clicked()
{
    accept();
}
