#include "ChatPanel.h"

#include <QUIService.h>

#include <QCoreApplication>
#include <QPointer>

#include "MeetingChatView.h"

namespace {

QPointer<MeetingChatView> g_view;

}  // namespace

MeetingChatView* ChatPanel::install(QWidget* owner)
{
    if (g_view) return g_view;
    g_view = new MeetingChatView(owner);
    g_view->setWindowFlag(Qt::Window);
    g_view->setWindowTitle(QCoreApplication::translate("MeetingChatView", "Chat"));
    g_view->resize(500, 520);
    g_view->hide();
    if (QUIService* ui = QUIService::getInstance()) QObject::connect(ui, &QUIService::meetingChatBtnClicked, g_view, &open);
    return g_view;
}

void ChatPanel::open()
{
    if (!g_view) return;
    g_view->show();
    g_view->raise();
    g_view->activateWindow();
}

MeetingChatView* ChatPanel::view()
{
    return g_view;
}
