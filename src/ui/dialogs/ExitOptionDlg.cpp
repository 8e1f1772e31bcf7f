/*
 * Builds a small frameless pop-up with two actions and a caption, and passes the chosen action to
 * a hook in AppData. Both buttons and the loss of activation end in close(), which emits closed()
 * from closeEvent and then lets Qt delete the dialog. The object names tie the widgets to the
 * style sheet and to the click slots, so they must be set before either is applied.
 */
#include "ExitOptionDlg.h"

#include "AppData.h"
#include "util/Utils.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>
#include "window/TranslucentWindow.h"

ExitOptionDlg::ExitOptionDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("ExitOptionDlg");
    resize(218, 158);
    setWindowTitle(QCoreApplication::translate("ExitOptionDlg", "ExitOptionDlg"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout");
    outer->setSpacing(6);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* frame = new QFrame(this);
    frame->setObjectName("frame");
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setObjectName("verticalLayout_2");
    column->setSpacing(16);
    column->setContentsMargins(16, 16, 16, 16);
    auto* exitMeeting = new QPushButton(QCoreApplication::translate("ExitOptionDlg", "Leave Meeting"), frame);
    exitMeeting->setObjectName("pushButtonExitMeeting");
    auto* back = new QPushButton(QCoreApplication::translate("ExitOptionDlg", "Back to Main Session"), frame);
    back->setObjectName("pushButtonBackMainSession");
    // A flat button that serves as a caption: no slot here matches its name, so a click on it does
    // nothing.
    auto* caption = new QPushButton(QCoreApplication::translate("ExitOptionDlg", "To end the meeting, return to the main session first"), frame);
    caption->setObjectName("pushButtonLabel");
    caption->setFlat(true);
    column->addWidget(exitMeeting);
    column->addWidget(back);
    column->addWidget(caption);
    setStyleSheet("#frame{\n\tmin-width: 208px;\n\tmin-height: 148px;\n\tborder-radius: 4px;\n\tbackground: #FFFFFF;\n"
                  "\tborder: 1px solid rgba(0, 0, 0, 0.12);\n}\n#frame>QPushButton{\n\tmin-width: 176px;\n"
                  "\tmin-height: 32px;\n\tborder-radius: 4px;\n}\n#pushButtonExitMeeting{\n\tbackground: #F34747;\n"
                  "\tfont-size: 14px;\n\tcolor: #FFFFFF;\n}\n#pushButtonBackMainSession{\n\tbackground: #FFFFFF;\n"
                  "\tborder: 1px solid #D8D8D8;\n\tfont-size: 14px;\n\tcolor: #333333;\n}\n#pushButtonLabel{\n"
                  "\tcolor: #9A9BA3;\n\tbackground-color:transparent;\n}");
    QMetaObject::connectSlotsByName(this);
    // Closing deletes the dialog, so it must be made with new and not be touched after closed().
    setAttribute(Qt::WA_DeleteOnClose);
    zuv::platform::makeTranslucentWindow(this, 8);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    SetDropShadowEffect(this, 4);
    // The sheet's least width is the buttons' only size: a longer title (a translation) widens its
    // button, with room on both sides, and the dialog with it, rather than running to its edges.
    // Set once the window is made: the sheet sets its least width again as the window changes.
    for (QPushButton* b : {exitMeeting, back, caption}) {
        // Polishing applies the sheet first, so the least width and the font read next are the
        // styled ones.
        b->ensurePolished();
        // Adds 12 pixels on both sides of the title. Against a least width of 176, a title of 200
        // pixels gives 224, while one of 100 gives 124 and leaves 176.
        b->setMinimumWidth(std::max(b->minimumWidth(), b->fontMetrics().horizontalAdvance(b->text()) + 24));
    }
    frame->ensurePolished();
    // The column's minimum counts its margins: a button of 224 needs 224 + 16 + 16 = 256, more
    // than the sheet's 208.
    frame->setMinimumWidth(std::max(frame->minimumWidth(), column->minimumSize().width()));
}

void ExitOptionDlg::setCloseWhenNoActive(bool on) { m_closeWhenInactive = on; }

// With no hook set, the click just closes the pop-up.
void ExitOptionDlg::on_pushButtonExitMeeting_clicked()
{
    if (AppData::hooks().leaveConference)
        AppData::hooks().leaveConference(0, QString());
    close();
}

void ExitOptionDlg::on_pushButtonBackMainSession_clicked()
{
    if (AppData::hooks().leaveBreakoutRoom)
        AppData::hooks().leaveBreakoutRoom();
    close();
}

// Gaining activation sends the same event, so the active window is compared: the pop-up stays open
// when it is the one activated and closes when another window, or none, is. Deletion on close is
// deferred, so the event can still be passed on after close().
bool ExitOptionDlg::event(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && QApplication::activeWindow() != this && m_closeWhenInactive)
        close();
    return QWidget::event(event);
}

// Emits closed() while the object is still whole. The event goes to QWidget's handler, not
// QDialog's, so closing this way does not run reject().
void ExitOptionDlg::closeEvent(QCloseEvent* event)
{
    emit closed();
    QWidget::closeEvent(event);
}
