#pragma once

#include <QObject>
#include <QString>

namespace zuv::platform {

class WebView;

// The one object a page's injected bridge script talks to over the web channel.
// Main thread only.
class ScriptMessageChannel : public QObject
{
    Q_OBJECT

public:
    explicit ScriptMessageChannel(WebView* view);

public slots:
    // bodyJson: JSON.stringify of the posted value, made by the injected script; document: the
    // posting document's id, which that script made.
    void postMessage(const QString& name, const QString& bodyJson, const QString& document);

private:
    WebView* view;
};

} // namespace zuv::platform
