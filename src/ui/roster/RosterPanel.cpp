#include "RosterPanel.h"

#include <QUIService.h>

#include <QDialog>
#include <QVBoxLayout>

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
        g_dialog = new QDialog(owner);
        g_view = new RosterListView(g_dialog);
        auto* layout = new QVBoxLayout(g_dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(g_view);
        g_dialog->setFixedSize(760, 660);
        g_dialog->setWindowTitle(g_view->windowTitle());
        QObject::connect(g_view, &QWidget::windowTitleChanged, g_dialog, &QWidget::setWindowTitle);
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
