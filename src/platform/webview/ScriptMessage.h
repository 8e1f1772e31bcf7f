#pragma once

#include <QJsonValue>
#include <QString>
#include <QUrl>

namespace zuv::platform {

// One message a page posted through window.webkit.messageHandlers.<name>.postMessage(body).
struct ScriptMessage
{
    QString name;       // the handler name the page used
    QJsonValue body;    // the posted value, as the page's JSON.stringify saw it
    bool bodyValid = true;  // false when the body could not be read as JSON
    QUrl pageUrl;       // address of the main frame when the message arrived
    QString document;   // id of the document that posted it, new with every document the view shows
};

} // namespace zuv::platform
