#pragma once

#include <QJsonObject>
#include <QWidget>

class WebviewDelegate;
class QProgressBar;

namespace zuv::platform {
class WebView;
struct ScriptMessage;
}

// The page of a secondary web window and its bridge ("commonbridge"; answers through
// window.callbackEventHandler). Main thread.
class WebviewVC : public QWidget
{
    Q_OBJECT

public:
    explicit WebviewVC(QWidget* parent = nullptr);
    ~WebviewVC() override;

    void setup(const QString& meetingAuth, const QString& userId, WebviewDelegate* delegate, const QString& ctrId);
    void loadUrl(const QString& url);
    void reloadClicked();
    QString ctrId() const { return ctrId_; }
    bool isLoaded() const { return loaded; }
    zuv::platform::WebView* webView() const { return webview; }
    void detachBridge();

    // Known names for canIUse, in order.
    static const QStringList& knownMethods();
    static QString p_getDBPath();
    QString p_getItemConfig() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void centreSpinner();
    void onScriptMessage(const zuv::platform::ScriptMessage& message);
    void p_business(const QString& method, const QString& json, const QString& callbackId);
    // Answers the call now being handled, in the document that made it.
    void p_callback(const QString& callbackId, const QJsonObject& answer, bool secret = false);
    // An answer runs only in the document that asked (a late one finds another page shown, maybe of
    // another site); with no document known, in the page shown.
    void p_answerIn(const QString& document, const QString& callbackId, const QJsonObject& answer, bool secret);
    void p_sendBridgeResult(bool ok, const QString& callbackId);
    void p_request(const QJsonObject& params, const QString& callbackId);

    zuv::platform::WebView* webview = nullptr;
    QProgressBar* spinner = nullptr;
    QObject* network = nullptr;
    QString url;
    QString userId;
    QString ctrId_;
    QString meetingAuth;
    WebviewDelegate* webviewdelegate = nullptr;
    QString originalJson;
    // The document that made the call now being handled.
    QString askingDocument;
    bool loaded = false;
    // Reloads after the page's process died, since the page last loaded.
    int crashReloads = 0;
};
