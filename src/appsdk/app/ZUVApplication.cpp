/*
 * Turns application events into bus messages through ZUVApp::notify and decides which of them go
 * on to QApplication. A user's quit starts in requestUserQuit with a Close event that the delegate
 * may refuse, then continues through requestQuit as a Quit event. quitRequested links successive
 * Quit events: the first becomes "FORCEQUIT" and stops here, a later one reaches QApplication.
 */
#include "ZUVApplication.h"

#include "ZUVApp.h"
#include "ZUVApplicationDelegate.h"

#include <QAction>
#include <QFileOpenEvent>
#include <QMenu>
#include <QUrl>
#include <QUrlQuery>

// Qt turns the desktop's application-state change into an ApplicationActivate event, so activation
// arrives through event() as it does on other platforms.
ZUVApplication::ZUVApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ZUVApplication::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::Close:
        // With no delegate set the close goes through unasked. ignore() is what carries a refusal
        // back to requestUserQuit.
        if (delegate && !delegate->beforeQuitFromSystemMenu()) {
            e->ignore();
            return false;
        }
        ZUVApp::notify(QStringLiteral("APPLICATIONACTIVE"), QString());
        return QApplication::event(e);
    case QEvent::Quit:
        qInfo("force quit:%d", quitRequested ? 1 : 0);
        if (!quitRequested) {
            ZUVApp::notify(QStringLiteral("FORCEQUIT"), QString());
            quitRequested = true;
            return false;
        }
        return QApplication::event(e);
    case QEvent::FileOpen: {
        const QUrl url = static_cast<QFileOpenEvent*>(e)->url();
        openUrl(url);
        return false;
    }
    case QEvent::ApplicationActivate:
        ZUVApp::notify(QStringLiteral("APPLICATIONACTIVE"), QString());
        return QApplication::event(e);
    default:
        return QApplication::event(e);
    }
}

void ZUVApplication::requestQuit()
{
    // Qt delivers quit() as a Quit event, so the first request becomes "FORCEQUIT".
    QCoreApplication::quit();
}

bool ZUVApplication::requestUserQuit()
{
    // sendEvent runs event() before it returns, and a new QEvent starts out accepted, so
    // isAccepted() turns false only if the handling ignored the event.
    QEvent close(QEvent::Close);
    QCoreApplication::sendEvent(this, &close);
    if (!close.isAccepted()) {
        qInfo("quit refused");
        return false;
    }
    requestQuit();
    return true;
}

QAction* ZUVApplication::addQuitAction(QMenu* menu)
{
    QAction* action = menu->addAction(QApplication::tr("Quit"));
    connect(action, &QAction::triggered, this, &ZUVApplication::requestUserQuit);
    return action;
}

void ZUVApplication::openUrl(const QUrl& url)
{
    const QString text = url.toString();
    qInfo("%s", qPrintable(loggableUrl(url)));
    ZUVApp::notify(QStringLiteral("OPENFROMWEB"), text);
}

QString ZUVApplication::loggableUrl(const QUrl& url)
{
    QUrlQuery kept;
    // Items stay percent-encoded on the way out and back in, so a "%26" inside a value is not
    // taken for a separator.
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyEncoded)) {
        if (key == QLatin1String("action") || key == QLatin1String("conference_id"))
            kept.addQueryItem(key, value);
    }
    QUrl out = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    // A null query removes the '?' as well: "?action=join&token=x" becomes "?action=join", while
    // "?token=x" disappears entirely.
    out.setQuery(kept.isEmpty() ? QString() : kept.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return out.toString();
}
