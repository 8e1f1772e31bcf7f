#pragma once

#include <QWebEngineCertificateError>
#include <QWebEnginePage>

namespace zuv::platform {

class WebView;

// The page behind a WebView: navigation policy, file chooser, certificate trust, no new views.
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

private:
    void onCertificateError(const QWebEngineCertificateError& error);

    WebView* view;
};

} // namespace zuv::platform
