/*
 * Passes each post from the page's injected script straight to its view's deliver(), unchanged and
 * within the same call.
 */
#include "ScriptMessageChannel.h"

#include "WebView.h"

namespace zuv::platform {

ScriptMessageChannel::ScriptMessageChannel(WebView* view)
    : QObject(view), view(view)
{
}

void ScriptMessageChannel::postMessage(const QString& name, const QString& bodyJson, const QString& document)
{
    view->deliver(name, bodyJson, document);
}

} // namespace zuv::platform
