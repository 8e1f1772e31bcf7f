#pragma once

#include "ScriptMessage.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <map>
#include <optional>

class QWebChannel;
class QWebEngineProfile;

namespace zuv::platform {

class ScriptMessageChannel;
class WebPage;

// A web view whose pages reach native code through
// window.webkit.messageHandlers.<name>.postMessage(...) and get answers by script evaluation.
// Main thread only.
class WebView : public QWebEngineView
{
    Q_OBJECT

public:
    enum class NavigationType { LinkClicked, Typed, FormSubmitted, BackForward, Reload, Redirect, Other };

    struct NavigationAction
    {
        QUrl url;
        NavigationType type = NavigationType::Other;
        bool isMainFrame = true;
    };

    using MessageHandler = std::function<void(const ScriptMessage&)>;
    using NavigationPolicy = std::function<bool(const NavigationAction&)>;
    using FileChooser = std::function<QStringList(QWebEnginePage::FileSelectionMode, const QStringList& acceptedMimeTypes)>;
    using ScriptResult = std::function<void(const QVariant& value, bool ok)>;

    // profile: a dedicated profile from WebProfile::create(); not owned.
    explicit WebView(QWebEngineProfile* profile, QWidget* parent = nullptr);
    ~WebView() override;

    // Registers window.webkit.messageHandlers.<name>; takes effect for documents created after
    // the call, so register before the first load.
    void addScriptMessageHandler(const QString& name, MessageHandler handler);
    void removeScriptMessageHandler(const QString& name);

    // Runs a script in the page's main world. done (optional) gets the value and whether the
    // page was there to run it.
    void evaluateJavaScript(const QString& script, ScriptResult done = {});

    void setCustomUserAgent(const QString& agent);
    QString customUserAgent() const;

    // Navigation refused when the policy answers false; default allows everything.
    void setNavigationPolicy(NavigationPolicy policy);
    // Who answers <input type=file>; default is a file dialog honouring the page's mode.
    void setFileChooser(FileChooser chooser);

    // Loads an address; a file address gets read access to its folder only.
    void loadUrl(const QUrl& url);
    // Whether a navigation of the main frame is under way.
    bool isLoading() const;

    // The script, made to run only in the document whose posts carried this id (ScriptMessage::document):
    // elsewhere (a reload, another page) it does nothing.
    static QString inDocument(const QString& document, const QString& script);
    // JSON-encodes a text for splicing into a script as a string literal.
    static QString jsString(const QString& text);

signals:
    void navigationStarted(const QUrl& url);
    void navigationFinished(const QUrl& url);
    // committed: the server answered with an error status (the page was committed);
    // false for connection, DNS and certificate failures before any content arrived.
    void navigationFailed(const QUrl& url, const QString& error, bool committed);
    // A navigation ended without a page and without an error: refused, superseded by another, or
    // answered with nothing to show (204, a download). The page shown before stays.
    void navigationStopped(const QUrl& url);
    void progressChanged(double progress);
    // A page asked for a new window (target=_blank, window.open); no view is created.
    void newWindowRequested(const QUrl& url);
    // crashed: the page's process died or was killed, leaving the view blank; false when it ended
    // normally (the page closing).
    void renderProcessTerminated(bool crashed);

private:
    friend class WebPage;
    friend class ScriptMessageChannel;

    void deliver(const QString& name, const QString& bodyJson, const QString& document);
    void installBridgeScript();

    QPointer<WebPage> webPage;
    QWebChannel* channel = nullptr;
    ScriptMessageChannel* messages = nullptr;
    std::map<QString, MessageHandler> handlers;
    NavigationPolicy navigationPolicy;
    FileChooser fileChooser;
    QString userAgent;
    bool closing = false;
};

} // namespace zuv::platform
