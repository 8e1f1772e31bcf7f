#pragma once

// The whiteboard's receive worker: received items handed to the board one at a time, oldest first,
// with a pause after each paced one, so a burst of small batches plays at an even pace. Items of
// large batches skip the pause but keep their place behind what waits. Owned by the manager.

#include <QJsonObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class BrushRecvThread {
public:
    using Hand = std::function<void(const QJsonObject& item)>;
    BrushRecvThread(Hand hand, std::function<void()> pace);
    ~BrushRecvThread();

    void addItem(const QJsonObject& item, bool paced = true);
    // Hands the item at once when nothing waits (under the lock, so nothing overtakes it),
    // else queues it unpaced behind the others.
    void addOrHand(const QJsonObject& item);
    void clear();
    int size();
    // Until every queued item has been handed (tests and teardown).
    void waitUntilEmpty();

private:
    void run();

    struct Entry {
        QJsonObject item;
        bool paced;
    };
    Hand m_hand;
    std::function<void()> m_pace;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<Entry> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};
