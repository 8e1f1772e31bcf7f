#pragma once

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class IToolEventHandler;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QWebEngineProfile;

namespace zuv::platform {
class WebView;
struct ScriptMessage;
}  // namespace zuv::platform

// Name of the property that chooses the page function answers go to.
inline constexpr const char BRIDGE_METHOD_TYPE[] = "bridge_method_type";

// The widget every in-meeting page is shown in: a web view with loading, failed and finished
// states, a refresh bar, and the page bridge on the channels "dice", "clock" and "commonbridge".
// Page calls are served only while the page's own address (at the time of the call) has an origin
// on the allow-list; others get the error answer. Main thread.
class ZUVWebWidget : public QWidget {
    Q_OBJECT
public:
    // Only parent and profile are used; pages are loaded with loadUrl. Without a profile every
    // widget shares the meeting pages' one.
    explicit ZUVWebWidget(QWidget* parent = nullptr, const QString& url = {},
                          const QString& bridgeName = QStringLiteral("QCefBridge"), QSize size = {},
                          QWebEngineProfile* profile = nullptr);
    ~ZUVWebWidget() override;

    IToolEventHandler* m_pEventHandler = nullptr;  // not owned

    // --- origins allowed to use the bridge, as PageOrigin::of gives them
    void setAllowedOrigins(const QSet<QString>& origins);
    // Origins every widget allows (the configured servers); set by the meeting program.
    static void setSharedAllowedOrigins(std::function<QSet<QString>()> origins);
    static QString originOf(const QUrl& url);
    // The origin of a configured server address when it is https, else empty.
    static QString httpsOriginOf(const QString& address);
    bool isBridgeAllowed(const QUrl& pageUrl) const;

    // --- process-wide hooks
    // The folder of the "/" pages (default: <application>/../Resources/html).
    static void setBundleFolder(const QString& folder);
    static QString bundleFolder();
    // Who opens http and https addresses outside (default: the desktop's browser).
    static void setSystemOpener(std::function<void(const QUrl&)> opener);
    // Opens an address with the system when it is http or https; false (and a log line) otherwise.
    static bool openWithSystem(const QUrl& url);

    // --- loading
    void setUrl(const QString& url);
    // An address without "/" or "http" at its start gets "http://"; "/name" is the bundle's
    // name.html (query appended), refused when it would leave the bundle's folder.
    void loadUrl(const QString& url, const QString& query = {});
    void reload();
    QString url() const { return m_url; }
    void p_showLoading();
    void showFinishedStatus();
    void showFailedStatus();
    void showProgress(int percent);
    void addRefreshButton();
    bool isFailedShown() const;

    // --- page protocol
    // Runs at once once a page has finished loading; before that queued, and run once after
    // the first finished load.
    void runJS(const QString& script);
    // Runs only in the document that asked with this id (the latest one, when pages reuse ids).
    void callbackToJavaScript(const QString& callbackId, const QString& json);
    QString getBridgeCallbackMethod() const;
    void setBridgeMethodType(int type);
    void invokeJavaScript(const QString& event, const QString& json);
    void invokeMethod(const QString& function, const QString& name, const QString& json);
    void invokeRemovedJS();
    void handleReceivedData(const QJsonObject& data);

    // --- what the bridge reports
    void emitWindowClicked();
    void emitOnClockStart(long long a, long long b);
    void emitOnClockTimeUp();
    void emitOnClockRestart();
    void emitReady(const QString& json);
    void emitBusiness(const QString& method, const QString& json, const QString& callbackId);
    void emitLoadFinished();

    void setWebCtrlId(const QString& id) { m_webCtrlId = id; }
    QString webCtrlId() const { return m_webCtrlId; }
    void setWebCtrlComponent(const QString& component) { m_webCtrlComponent = component; }
    QString webCtrlComponent() const { return m_webCtrlComponent; }

    // --- page storage, shared by every page, kept in a group of its own in the user's defaults
    void saveStorage(const QString& key, const QString& value);
    QString getStorage(const QString& key) const;
    static QString storageDefaultsKey(const QString& key);

    // --- history; a failed step does not show the failed state
    void goBack();
    void GoForward();
    bool CanGoBack() const;
    bool CanGoForward() const;

    // New-window requests open in this view (true) or in the system's browser (false).
    void setOpenInCurrentPage(bool inCurrentPage);
    void enableLoading(bool) {}
    void setReopenEnable(bool) {}
    void setClosing() {}

    zuv::platform::WebView* view() const { return m_view; }

signals:
    void windowClicked();
    void onClockStart(long long, long long);
    void onClockTimeUp();
    void onClockRestart();
    void sigReady(const QJsonObject& data);
    void sigJsCalled(const QString& method, const QJsonObject& data, const QString& callbackId);
    void sigLoadFinished(bool ok);
    void sigUrlChanged(const QUrl& url);

public slots:
    void on_m_reloadBtn_clicked();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onMessage(const zuv::platform::ScriptMessage& message);
    void onFinished(const QUrl& url);
    void onFailed(const QUrl& url, const QString& error, bool committed);
    void onStopped(const QUrl& url);
    void run(const QString& script, bool bridgePagesOnly);
    void answerIn(const QString& document, const QString& callbackId, const QString& json);
    void noteAsked(const QString& document, const QString& callbackId);
    void setViewEnabled(bool enabled);
    void gateInput(QObject* object);

    zuv::platform::WebView* m_view = nullptr;
    QString m_webCtrlId = QStringLiteral("");
    QString m_webCtrlComponent = QStringLiteral("");
    QPushButton* m_reloadBtn = nullptr;
    QString m_url;
    QWidget* m_refreshBar = nullptr;
    QWidget* m_webContainer = nullptr;
    QStackedLayout* m_stack = nullptr;
    QPushButton* m_refreshBtn = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QSet<QString> m_allowed;
    struct QueuedScript {
        QString script;
        bool bridgePagesOnly = false;
    };
    QList<QueuedScript> m_jsCache;
    QHash<QString, QString> m_askedIn;  // callback id -> the document that asked with it last
    QString m_lastDocument;             // the latest document that used the bridge
    bool m_loaded = false;
    bool m_canOpenSafari = false;
    bool m_historyStep = false;
    bool m_viewEnabled = true;
};
