#pragma once

#include <QJsonObject>
#include <QSet>
#include <QSize>
#include <QUrl>
#include <QWidget>

class QWebEngineProfile;

namespace zuv::platform {
class WebView;
struct ScriptMessage;
}  // namespace zuv::platform

// A hosted page with the native bridge on the channels "dice", "clock" and "commonbridge". Bridge
// calls are served only for pages whose origin is on the allow-list; any other page gets a bridge
// error for every call. Main thread.
class ZUVWebWidget : public QWidget {
    Q_OBJECT
public:
    ZUVWebWidget(QWidget* parent, const QString& = {}, const QString& = {}, QSize = {},
                 QWebEngineProfile* profile = nullptr);
    ~ZUVWebWidget() override;

    // Origins as "scheme://host[:port]".
    void setAllowedOrigins(const QSet<QString>& origins);
    static QString originOf(const QUrl& url);
    // The origin of a configured server address when it is https, else empty.
    static QString httpsOriginOf(const QString& address);

    void loadUrl(const QString& url, const QString& query = {});
    void reload();
    void invokeJavaScript(const QString& event, const QString& json);
    void callbackToJavaScript(const QString& callbackId, const QString& json);
    zuv::platform::WebView* view() const { return m_view; }

signals:
    void sigJsCalled(const QString& method, const QJsonObject& data, const QString& callbackId);
    void sigReady(const QJsonObject& data);
    void windowClicked();

private:
    void onCommonBridge(const zuv::platform::ScriptMessage& message);
    bool originAllowed(const QUrl& pageUrl) const;

    zuv::platform::WebView* m_view = nullptr;
    QSet<QString> m_allowed;
};
