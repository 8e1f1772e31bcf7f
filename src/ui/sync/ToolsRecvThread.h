#pragma once

// Opens the tool windows of a full list in stacking order, lowest first, so the highest ends on
// top. A newer full list stops the run after the window in hand and is then applied whole.

#include <QJsonObject>
#include <QList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class ToolsRecvThread {
public:
    using Apply = std::function<void(const QJsonObject& message)>;
    explicit ToolsRecvThread(Apply apply) : m_apply(std::move(apply)) {}
    ~ToolsRecvThread() { stop(); }

    // "z" of the message's layout, -1 without one.
    static int zOf(const QJsonObject& message);
    static void sortByZ(QList<QJsonObject>& messages);

    void start(QList<QJsonObject> messages);
    void stop();
    void wait();

private:
    void run();

    Apply m_apply;
    std::mutex m_lock;
    QList<QJsonObject> m_queue;
    std::atomic<bool> m_stopRequest{false};
    std::thread m_thread;
};
