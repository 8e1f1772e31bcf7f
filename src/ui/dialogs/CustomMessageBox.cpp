/*
 * Builds message boxes and runs them in one of three ways: modal, returning the answer; non-modal,
 * returning at once; or opened with a callback that gets the answer later. The first two share
 * runBox, and every box passes through place for its size, title and id. An id is a property on
 * the dialog itself, so the widgets alive in the application are the only record of which ids are
 * taken.
 */
#include "CustomMessageBox.h"

#include "CustomMessageDialog.h"
#include "HeapModal.h"
#include "util/Utils.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <memory>
#include <utility>

QWidget* GetMessageBoxPtr(const QString& id)
{
    const auto widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        // A widget without the property reads as an empty string, so an empty id would match
        // nearly anything; the box functions test for that before they search. Hidden widgets are
        // searched too, so an id is free again only once its box is destroyed.
        if (widget && widget->property("DlgId").toString() == id)
            return widget;
    }
    return nullptr;
}

bool IsDialogExist(const QString& id)
{
    return GetMessageBoxPtr(id) != nullptr;
}

namespace {

int runBox(CustomMessageDialog* dialog, bool modal, bool activate)
{
    if (activate)
        dialog->activateWindow();
    if (modal) {
        // A modal box lives for the call: one left behind would keep its id taken.
        return execHeapModal(dialog).value_or(0);
    }
    // Nothing waits for the user here, so the 0 returned is not an answer.
    dialog->show();
    dialog->raise();
    return 0;
}

// Size, title, id and place: the same for every box.
CustomMessageDialog* place(CustomMessageDialog* dialog, QWidget* parent, const QString& dlgId, const QString& title,
                           int width, int height)
{
    dialog->setFixedSize(width, height);
    dialog->setWindowTitle(title);
    if (!dlgId.isEmpty())
        dialog->setProperty("DlgId", dlgId);
    setDialogCenter(dialog, parent);
    return dialog;
}

CustomMessageDialog* buildStandard(QWidget* parent, const QString& dlgId, const QString& title, const QString& text,
                                   QMessageBox::StandardButtons buttons, int width, int height)
{
    auto* dialog = new CustomMessageDialog(parent);
    dialog->setMessage(title, text, false);
    dialog->setStandardButtons(buttons);
    return place(dialog, parent, dlgId, title, width, height);
}

CustomMessageDialog* buildEx(QWidget* parent, const QString& dlgId, const QString& title, const QString& text,
                             const QString& confirmText, const QString& cancelText, int width, int height)
{
    auto* dialog = new CustomMessageDialog(parent);
    dialog->setMessage(title, text, false);
    dialog->setBtnCancelText(cancelText);
    dialog->setBtnConfirmText(confirmText);
    return place(dialog, parent, dlgId, title, width, height);
}

} // namespace

int CustomMessageBox(QWidget* parent, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
                     QMessageBox::Icon, int width, int height, bool modal)
{
    return runBox(buildStandard(parent, QString(), title, text, buttons, width, height), modal, true);
}

int CustomMessageBox(QWidget* parent, const QString& dlgId, const QString& title, const QString& text,
                     QMessageBox::StandardButtons buttons, QMessageBox::Icon, int width, int height, bool modal)
{
    // Checked before the box is built: buildStandard puts the id on the new dialog, and a later
    // search would find that one. The caller gets 0 for a duplicate.
    if (!dlgId.isEmpty() && IsDialogExist(dlgId))
        return 0;
    return runBox(buildStandard(parent, dlgId, title, text, buttons, width, height), modal, true);
}

int CustomMessageBoxEx(QWidget* parent, const QString& title, const QString& text, const QString& confirmText,
                       const QString& cancelText, QMessageBox::Icon, int width, int height, bool modal)
{
    return runBox(buildEx(parent, QString(), title, text, confirmText, cancelText, width, height), modal, false);
}

int CustomMessageBoxEx(QWidget* parent, const QString& dlgId, const QString& title, const QString& text,
                       const QString& confirmText, const QString& cancelText, QMessageBox::Icon, int width,
                       int height, bool modal, Qt::LayoutDirection direction)
{
    if (!dlgId.isEmpty() && IsDialogExist(dlgId))
        return 0;
    CustomMessageDialog* dialog = buildEx(parent, dlgId, title, text, confirmText, cancelText, width, height);
    dialog->setBtnLayoutDirection(direction);
    if (!modal)
        return runBox(dialog, false, false);
    // This variant owns its dialog for the call only.
    return execHeapModal(dialog).value_or(0);
}

namespace {

// Hands the box's answer over once it is hidden, by its buttons or by a close that only hides it;
// not when the window system hides it with its minimised window (it is still shown then).
class AnswerOnHide : public QObject {
public:
    // The dialog is the parent, so the filter lives exactly as long as it may be needed and nobody
    // has to delete it.
    AnswerOnHide(QDialog* dialog, std::function<void(int)> answered) : QObject(dialog), m_answered(std::move(answered))
    {
        dialog->installEventFilter(this);
    }
    ~AnswerOnHide() override
    {
        // A box destroyed before it answered still reports, as 0. By now the parent may be partly
        // destroyed, so its result is not read.
        if (m_answered) m_answered(0);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = static_cast<QDialog*>(watched);
        if (event->type() == QEvent::Hide && m_answered && !dialog->isVisible()) {
            // Empties m_answered before the call, so neither a second hide during the callback nor
            // the destructor can answer again.
            std::exchange(m_answered, {})(dialog->result());
            // Deferred, because the dialog is still in the middle of delivering this event.
            dialog->deleteLater();
        }
        // The event is only watched; the dialog goes on to handle it as usual.
        return false;
    }

private:
    std::function<void(int)> m_answered;
};

}  // namespace

// Returns while the box is still open, and answered runs later from the event loop. The filter has
// to be in place before open(), so that no hide is missed. The box carries no id, so several may
// be open at once.
void OpenMessageBoxEx(QWidget* parent, const QString& title, const QString& text, const QString& confirmText,
                      const QString& cancelText, int width, int height, std::function<void(int)> answered)
{
    CustomMessageDialog* dialog = buildEx(parent, QString(), title, text, confirmText, cancelText, width, height);
    new AnswerOnHide(dialog, std::move(answered));
    dialog->open();
    dialog->activateWindow();
}
