#pragma once

// The Qt application of ZUVMeeting: turns quit, close, activation and URL-open events into bus
// notifications. Main thread.

#include <QApplication>

class QAction;
class QMenu;
class ZUVApplicationDelegate;

class ZUVApplication : public QApplication
{
    Q_OBJECT

public:
    ZUVApplication(int& argc, char** argv);

    ZUVApplicationDelegate* delegate = nullptr;
    bool quitRequested = false;

    bool event(QEvent* e) override;

    // A quit request from outside the event system (SIGTERM, SIGINT): the same path as a Quit event.
    void requestQuit();
    // The user's own quit (the tray's and the application menu's Quit): first a close of the whole
    // program, which the delegate may refuse (the user still shares the screen), then the quit.
    // Returns false when it was refused.
    bool requestUserQuit();
    // Appends the Quit action that asks `requestUserQuit`.
    QAction* addQuitAction(QMenu* menu);
    // A URL handed over by a second launch or the desktop: the same path as a FileOpen event.
    void openUrl(const QUrl& url);
    // The URL for the log: only the query items the client reads ("action", "conference_id")
    // keep their place; whatever else a link carries may be a credential.
    static QString loggableUrl(const QUrl& url);
};
