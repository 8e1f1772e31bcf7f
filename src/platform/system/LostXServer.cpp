/*
 * Hooks Qt's message handler to catch the lost-connection warning, save state and leave at once.
 */
#include "LostXServer.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

namespace zuv::platform {

namespace {

QtMessageHandler g_previous = nullptr;
// Never freed: it runs at the program's end.
std::function<void()>* g_writeOut = nullptr;

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_previous) g_previous(type, context, message);
    if (type != QtWarningMsg || !message.startsWith(QLatin1String("The X11 connection broke"))) return;
    if (g_writeOut && *g_writeOut) (*g_writeOut)();
    // _exit does not flush stdio, so buffered output is written here.
    std::fflush(nullptr);
    ::_exit(1);
}

}  // namespace

void endCleanlyOnLostXServer(std::function<void()> writeOut)
{
    // A second installation would make onMessage its own previous handler and recurse without end.
    if (g_writeOut) return;
    g_writeOut = new std::function<void()>(std::move(writeOut));
    g_previous = qInstallMessageHandler(&onMessage);
}

}  // namespace zuv::platform
