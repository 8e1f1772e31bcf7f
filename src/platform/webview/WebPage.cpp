#include "WebPage.h"

#include "WebProfile.h"
#include "WebView.h"

#include "system/TrustStore.h"

#include <QFileDialog>
#include <QLoggingCategory>
#include <QSet>
#include <QSslCertificate>
#include <QWebEngineNewWindowRequest>

namespace zuv::platform {

Q_LOGGING_CATEGORY(lcWebPage, "zuv.webview")

WebPage::WebPage(QWebEngineProfile* profile, WebView* view)
    : QWebEnginePage(profile, view), view(view)
{
    connect(this, &QWebEnginePage::certificateError, this, &WebPage::onCertificateError);
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        // No second view is made: the owner decides (usually the system browser).
        emit this->view->newWindowRequested(request.requestedUrl());
    });
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (!view->navigationPolicy)
        return true;
    WebView::NavigationAction action;
    action.url = url;
    action.isMainFrame = isMainFrame;
    switch (type) {
    case NavigationTypeLinkClicked: action.type = WebView::NavigationType::LinkClicked; break;
    case NavigationTypeTyped: action.type = WebView::NavigationType::Typed; break;
    case NavigationTypeFormSubmitted: action.type = WebView::NavigationType::FormSubmitted; break;
    case NavigationTypeBackForward: action.type = WebView::NavigationType::BackForward; break;
    case NavigationTypeReload: action.type = WebView::NavigationType::Reload; break;
    case NavigationTypeRedirect: action.type = WebView::NavigationType::Redirect; break;
    default: action.type = WebView::NavigationType::Other; break;
    }
    return view->navigationPolicy(action);
}

QStringList WebPage::chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                                 const QStringList& acceptedMimeTypes)
{
    if (view->fileChooser)
        return view->fileChooser(mode, acceptedMimeTypes);
    if (mode == FileSelectOpenMultiple)
        return QFileDialog::getOpenFileNames(view);
    const QString file = QFileDialog::getOpenFileName(view, QString(), oldFiles.value(0));
    return file.isEmpty() ? QStringList() : QStringList{file};
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int lineNumber,
                                       const QString& sourceID)
{
    qCDebug(lcWebPage).noquote() << "console" << sourceID << lineNumber << message.left(500);
}

void WebPage::onCertificateError(const QWebEngineCertificateError& error)
{
    // Chromium knows only its own store; our extra CA (the local service's test CA, or a company
    // CA) and OpenSSL's SSL_CERT_FILE / SSL_CERT_DIR are checked here, and only a chain that
    // verifies against them is let through.
    QWebEngineCertificateError copy = error;
    const QString caFile = QString::fromStdString(trustedCaFile());
    bool trusted = false;
    if (copy.type() == QWebEngineCertificateError::CertificateAuthorityInvalid) {
        QList<QByteArray> chain;
        for (const QSslCertificate& cert : copy.certificateChain())
            chain.append(cert.toDer());
        trusted = WebProfile::chainVerifies(chain, copy.url().host(), caFile);
    }
    if (trusted) {
        static QSet<QString> loggedHosts;
        if (!loggedHosts.contains(copy.url().host())) {
            loggedHosts.insert(copy.url().host());
            qCInfo(lcWebPage).noquote() << "certificate of" << copy.url().host() << "accepted: it chains to a trusted authority";
        }
        copy.acceptCertificate();
    } else {
        qCWarning(lcWebPage).noquote() << "certificate refused for" << copy.url().host() << copy.description();
        copy.rejectCertificate();
    }
}

} // namespace zuv::platform
