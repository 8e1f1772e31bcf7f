#pragma once

#include <QMetaObject>
#include <QObject>
#include <QtGlobal>

// The meeting's session, one for the process, as one meeting window lives at a time. It moves on when
// the meeting is reset (a rejoin, its end, its window's close): work queued before belongs to the old
// session and is dropped when it runs, else it would bring back a user who left meanwhile or ask
// something of a meeting that is gone. Take the session where the work comes in, which may be an SDK
// thread, and check it where it runs.
class MeetingSession {
public:
    static quint64 current();
    static bool isCurrent(quint64 session) { return session == current(); }
    // Main thread: the meeting is reset.
    static void advance();

    // Runs `fn` on `context`'s thread unless the meeting was reset meanwhile.
    template <class F>
    static void post(QObject* context, F fn)
    {
        QMetaObject::invokeMethod(
            context,
            [session = current(), fn = std::move(fn)] {
                if (isCurrent(session)) fn();
            },
            Qt::QueuedConnection);
    }
};
