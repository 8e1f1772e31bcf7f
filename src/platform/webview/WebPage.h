#pragma once

#include <QWebEngineCertificateError>
#include <QWebEnginePage>

namespace zuv::platform {

class WebView;

// The page behind a WebView: navigation policy, file chooser, certificate trust, no new views,
// the page's own boxes.
// Main thread only.
class WebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    WebPage(QWebEngineProfile* profile, WebView* view);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override;
    // A page's alert, confirm and prompt are the program's boxes over its view, titled with the
    // program's name (QCoreApplication::applicationName), never with the page's address.
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;

private:
    void onCertificateError(const QWebEngineCertificateError& error);

    WebView* view;
};

} // namespace zuv::platform
