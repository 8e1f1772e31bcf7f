#pragma once

// For tests that make and end application objects of their own around a request still out: the
// arguments an application object keeps, and a server that takes connections and never answers.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>

namespace zuv::test {

// Lives as long as every application object made from it.
struct AppArguments {
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
};

inline AppArguments& appArguments()
{
    static AppArguments arguments;
    return arguments;
}

// True once a client has connected, handling events meanwhile; false after 10 s.
inline bool waitForClient(QTcpServer& server)
{
    QElapsedTimer t;
    t.start();
    while (!server.hasPendingConnections() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return server.hasPendingConnections();
}

}  // namespace zuv::test
