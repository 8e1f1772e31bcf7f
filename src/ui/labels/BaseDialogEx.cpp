/*
 * Prepares a translucent dialog that repaints after moving to another screen and, when shown, is
 * styled first and positioned second. The public flags are read at event time, so a subclass or
 * owner can change them after construction.
 */
#include "BaseDialogEx.h"

#include "AppData.h"
#include "util/Singleton.h"
#include "util/Utils.h"

#include <QKeyEvent>
#include <QTimer>
#include <QWindow>
#include "window/TranslucentWindow.h"

BaseDialogEx::BaseDialogEx(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    zuv::platform::makeTranslucentWindow(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    winId(); // the native window exists at once, so its screen changes can be followed
    // The repaint waits 500 ms after the screen change; with the dialog as context, a pending one
    // is dropped if the dialog is destroyed first.
    if (QWindow* handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, [this] { QTimer::singleShot(500, this, [this] { update(); }); });
}

// The name follows Qt's connect-by-name pattern, so renaming the slot would silently detach a
// btn_exit button wired that way.
void BaseDialogEx::on_btn_exit_clicked()
{
    close();
}

void BaseDialogEx::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void BaseDialogEx::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject the dialog on Escape, so the key must not reach it.
    if (blockEsc && event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BaseDialogEx::showEvent(QShowEvent* event)
{
    if (firstShow) {
        firstShow = false;
        handleDPIChanged(this, Singleton<AppData>::instance()->GetDPI(this));
    }
    if (centerOnShow) {
        setWidgetCenter(*this, Singleton<AppData>::instance()->mainWindow(), 0, 0);
        setWidgetForeground(this);
    }
    QDialog::showEvent(event);
}
