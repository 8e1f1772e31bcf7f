#include "RosterPanel.h"

#include <QUIService.h>
#include <MeetingDialog.h>

#include <QDialog>

#include "RosterListView.h"

namespace {

QPointer<QDialog> g_dialog;
QPointer<RosterListView> g_view;

}  // namespace

void RosterPanel::install(QWidget* owner)
{
    QUIService* ui = QUIService::getInstance();
    if (!ui || !owner) return;
    QObject::connect(ui, &QUIService::participantListBtnClicked, owner, [owner] { open(owner); });
}

void RosterPanel::open(QWidget* owner)
{
    if (!g_dialog) {
        // The meeting's own window: its title follows the list's, Escape and Alt+F4 keep it open.
        g_view = new RosterListView(nullptr);
        auto* dialog = new MeetingDialog(g_view, g_view->windowTitle(), owner, false);
        dialog->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
        dialog->setChatWndStyle();
        dialog->resize(760, 660);
        g_dialog = dialog;
        // Sized for the screen at its first show, then kept at that size.
        g_dialog->show();
        g_dialog->setFixedSize(g_dialog->size());
    }
    g_dialog->show();
    g_dialog->raise();
    g_dialog->activateWindow();
}

RosterListView* RosterPanel::view()
{
    return g_view;
}

QDialog* RosterPanel::dialog()
{
    return g_dialog;
}
