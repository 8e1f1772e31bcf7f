/*
 * Builds the conference prompts from the custom message boxes, in two ways. Questions and notices
 * hand their texts to a message box function, and the questions turn its result into a bool. The
 * hand and request-to-speak dialogs go through a shared helper that keeps one dialog per id and
 * returns at once, so the user's answer arrives later through a callback.
 */
#include "ConferencePrompts.h"

#include <QCoreApplication>
#include <QWidget>

#include "dialogs/CustomMessageBox.h"
#include "dialogs/CustomMessageDialog.h"

namespace {

QString translate(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

// Shows an open dialog of that id again, or runs make to create it.
void showOnce(const QString& dialogId, const std::function<CustomMessageDialog*()>& make)
{
    if (QWidget* open = GetMessageBoxPtr(dialogId)) {
        open->show();
        open->raise();
        return;
    }
    CustomMessageDialog* dialog = make();
    dialog->setProperty("DlgId", dialogId);
    // Nobody keeps the pointer after this function, so the dialog frees itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

class WidgetPrompts : public ConferencePrompts {
public:
    bool askUsePcAudio(QWidget* parent) override
    {
        // Only the result 1 counts as choosing PC audio; every other result reads as a refusal.
        return CustomMessageBoxEx(
                   parent, QStringLiteral("UseAduioDevice"),
                   translate("BottomToolBarWidget", "Select PC audio"),
                   translate("ConferenceManager", "In order to hear other member, use your device to join."),
                   translate("QApplication", "Use PC Audio"), translate("QApplication", "Cancel"),
                   QMessageBox::NoIcon, 400, 200, true, Qt::RightToLeft) == 1;
    }

    void showHandRaisedReminder(QWidget* parent, const QString& message) override
    {
        // The lambda may capture by reference because showOnce runs it before returning.
        showOnce(QStringLiteral("HandRaisedAlready"), [&] {
            auto* dialog = new CustomMessageDialog(parent);
            dialog->setMessage(translate("ConferenceManager", "Request to speak"), message, false);
            dialog->setFixedSize(400, 160);
            dialog->setStandardButtons(QMessageBox::Ok);
            dialog->setNonModal();
            return dialog;
        });
    }

    void showRequestToSpeak(QWidget* parent, const QString& dialogId, const QString& message,
                            const QString& secondText, std::function<void()> onAccept) override
    {
        showOnce(dialogId, [&] {
            auto* dialog = new CustomMessageDialog(parent);
            dialog->setMessage(translate("ConferenceManager", "Request to speak"), message, false);
            if (!secondText.isEmpty()) {
                dialog->setSubText(secondText);
                dialog->setSubTextVisible(true);
            }
            dialog->setBtnConfirmText(translate("ConferenceManager", "Request to speak"));
            // The second text needs more room: 400 by 160 without it, 440 by 210 with it.
            if (secondText.isEmpty())
                dialog->setFixedSize(400, 160);
            else
                dialog->setFixedSize(440, 210);
            dialog->setNonModal();
            // onAccept is copied into the handler because the dialog outlives this call. Using the
            // dialog as context drops the connection with it, and an empty function is allowed.
            QObject::connect(dialog, &CustomMessageDialog::sgnAccepted, dialog, [onAccept](bool) {
                if (onAccept) onAccept();
            });
            return dialog;
        });
    }

    void showNotice(QWidget* parent, const QString& title, const QString& text) override
    {
        CustomMessageBox(parent, title, text, QMessageBox::Ok, QMessageBox::NoIcon, 400, 200, true);
    }

    bool askConfirm(QWidget* parent, const QString& title, const QString& text) override
    {
        return CustomMessageBox(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                                QMessageBox::NoIcon, 400, 200, true) != 0;
    }
};

}  // namespace

// The only way to reach WidgetPrompts from outside this file. Each call makes a new object, but
// the class holds no state, so instances are interchangeable.
std::shared_ptr<ConferencePrompts> ConferencePrompts::makeDefault()
{
    return std::make_shared<WidgetPrompts>();
}
