#include "WebPage.h"

#include "WebProfile.h"
#include "WebView.h"

#include "system/TrustStore.h"
#include "window/OwnedMessageBox.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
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

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                       const QString& sourceID)
{
    // A page's warnings and errors reach the log: a request the engine could not make is told
    // only there ("Failed to load resource: net::ERR_..."), the page shows just that it failed.
    if (level == ErrorMessageLevel)
        qCWarning(lcWebPage).noquote() << "console" << sourceID << lineNumber << message.left(500);
    else if (level == WarningMessageLevel)
        qCInfo(lcWebPage).noquote() << "console" << sourceID << lineNumber << message.left(500);
    else
        qCDebug(lcWebPage).noquote() << "console" << sourceID << lineNumber << message.left(500);
}

namespace {

// Modal over the view's window; what the page says is shown as text. The box lives on the heap: a
// view closed while it waits takes its box with it, and the page then hears "cancelled".
int ask(QWidget* view, QMessageBox::Icon icon, const char* name, const QString& message,
        QMessageBox::StandardButtons buttons)
{
    auto* box = new zuv::platform::OwnedMessageBox(icon, QCoreApplication::applicationName(), QString(), buttons, view);
    QPointer<QMessageBox> alive(box);
    box->setObjectName(QLatin1String(name));
    box->setTextFormat(Qt::PlainText);
    box->setText(message);
    box->setWindowModality(Qt::WindowModal);
    const int answer = box->exec();
    if (!alive)
        return QMessageBox::Cancel;
    delete box;
    return answer;
}

} // namespace

void WebPage::javaScriptAlert(const QUrl&, const QString& message)
{
    ask(view, QMessageBox::Information, "PageAlert", message, QMessageBox::Ok);
}

bool WebPage::javaScriptConfirm(const QUrl&, const QString& message)
{
    return ask(view, QMessageBox::Question, "PageConfirm", message, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

bool WebPage::javaScriptPrompt(const QUrl&, const QString& message, const QString& defaultValue, QString* result)
{
    auto* box = new QInputDialog(view);
    QPointer<QInputDialog> alive(box);
    box->setObjectName(QStringLiteral("PagePrompt"));
    box->setWindowTitle(QCoreApplication::applicationName());
    box->setLabelText(message);
    if (QLabel* label = box->findChild<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    box->setTextValue(defaultValue);
    box->setWindowModality(Qt::WindowModal);
    const bool accepted = box->exec() == QDialog::Accepted;
    if (!alive)
        return false;
    if (accepted && result)
        *result = box->textValue();
    delete box;
    return accepted;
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
        // An extra CA set since the profile was made: the engine trusts it itself from now on.
        WebProfile::trustExtraCaInEngine();
    } else {
        qCWarning(lcWebPage).noquote() << "certificate refused for" << copy.url().host() << copy.description();
        copy.rejectCertificate();
    }
}

} // namespace zuv::platform
