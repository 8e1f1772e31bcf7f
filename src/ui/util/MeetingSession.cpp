/*
 * Counts meeting resets in one process-wide atomic, readable from worker threads too.
 */
#include "MeetingSession.h"

#include <atomic>

namespace {
std::atomic<quint64> g_session{0};
}

quint64 MeetingSession::current()
{
    return g_session.load();
}

void MeetingSession::advance()
{
    ++g_session;
}
