#pragma once

// The Qt application of ZUVMeeting: turns quit, close, activation and URL-open events into bus
// notifications. Main thread.

#include <QApplication>

class ZUVApplicationDelegate;

class ZUVApplication : public QApplication
{
    Q_OBJECT

public:
    ZUVApplication(int& argc, char** argv);

    ZUVApplicationDelegate* delegate = nullptr;
    bool quitRequested = false;

    bool event(QEvent* e) override;

    // A quit request from outside the event system (menu, SIGTERM, SIGINT): the same path as a
    // Quit event.
    void requestQuit();
    // A URL handed over by a second launch or the desktop: the same path as a FileOpen event.
    void openUrl(const QUrl& url);
    // The URL for the log: only the query items the client reads ("action", "conference_id")
    // keep their place; whatever else a link carries may be a credential.
    static QString loggableUrl(const QUrl& url);
};
