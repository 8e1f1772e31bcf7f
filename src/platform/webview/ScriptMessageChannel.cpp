#include "ScriptMessageChannel.h"

#include "WebView.h"

namespace zuv::platform {

ScriptMessageChannel::ScriptMessageChannel(WebView* view)
    : QObject(view), view(view)
{
}

void ScriptMessageChannel::postMessage(const QString& name, const QString& bodyJson)
{
    view->deliver(name, bodyJson);
}

} // namespace zuv::platform
