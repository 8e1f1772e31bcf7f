/*
 * Applies a batch of messages on a worker thread in ascending z, with start() ending the previous
 * run before it hands over a new queue.
 */
#include "ToolsRecvThread.h"

#include <algorithm>

int ToolsRecvThread::zOf(const QJsonObject& message)
{
    const QJsonValue layout = message.value("layout");
    if (!layout.isObject() || !layout.toObject().contains("z")) return -1;
    return layout.toObject().value("z").toInt();
}

void ToolsRecvThread::sortByZ(QList<QJsonObject>& messages)
{
    // Stable, so messages of equal z keep their arrival order; those without a z count as -1 and
    // go first.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const QJsonObject& a, const QJsonObject& b) { return zOf(a) < zOf(b); });
}

void ToolsRecvThread::start(QList<QJsonObject> messages)
{
    stop();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queue = std::move(messages);
    }
    // Cleared only after stop() has joined the old run, which would otherwise carry on.
    m_stopRequest = false;
    m_thread = std::thread([this] { run(); });
}

void ToolsRecvThread::stop()
{
    m_stopRequest = true;
    wait();
    std::lock_guard<std::mutex> lock(m_lock);
    m_queue.clear();
}

void ToolsRecvThread::wait()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void ToolsRecvThread::run()
{
    // Held for the whole run, so stop() must join before it locks.
    std::lock_guard<std::mutex> lock(m_lock);
    sortByZ(m_queue);
    while (!m_queue.isEmpty() && !m_stopRequest) {
        const QJsonObject message = m_queue.takeFirst();
        if (!message.isEmpty()) m_apply(message);
    }
}
