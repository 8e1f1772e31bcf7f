#include "MeetingWorkflowPort.h"

#include <atomic>

namespace {
MeetingWorkflowPort& defaultPort()
{
    static MeetingWorkflowPort port;
    return port;
}
std::atomic<MeetingWorkflowPort*> g_port{nullptr};
}  // namespace

MeetingWorkflowPort* MeetingWorkflowPort::instance()
{
    MeetingWorkflowPort* port = g_port.load();
    return port ? port : &defaultPort();
}

MeetingWorkflowPort* MeetingWorkflowPort::install(MeetingWorkflowPort* port)
{
    return g_port.exchange(port);
}
