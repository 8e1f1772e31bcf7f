/*
 * Runs one worker thread that passes queued items to m_hand in order. The same mutex guards the
 * queue and flags and is held during m_hand, which may run on the worker or on addOrHand's caller,
 * but never on both at once. The callback must not call back into this object, or it would
 * deadlock.
 */
#include "BrushRecvThread.h"

BrushRecvThread::BrushRecvThread(Hand hand, std::function<void()> pace)
    : m_hand(std::move(hand)), m_pace(std::move(pace)), m_thread([this] { run(); })
{
}

BrushRecvThread::~BrushRecvThread()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
        m_queue.clear();
    }
    // The lock is released by now, because the worker needs it to see m_stop and leave. Waiting
    // items are dropped.
    m_wake.notify_all();
    m_thread.join();
}

void BrushRecvThread::addItem(const QJsonObject& item, bool paced)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queue.push_back({item, paced});
    }
    m_wake.notify_one();
}

void BrushRecvThread::addOrHand(const QJsonObject& item)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_queue.empty() && !m_busy) {
        if (!item.isEmpty()) m_hand(item);
        return;
    }
    m_queue.push_back({item, false});
    lock.unlock();
    m_wake.notify_one();
}

void BrushRecvThread::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_queue.clear();
}

int BrushRecvThread::size()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return int(m_queue.size());
}

void BrushRecvThread::waitUntilEmpty()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_drained.wait(lock, [this] { return m_stop || (m_queue.empty() && !m_busy); });
}

void BrushRecvThread::run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop) break;
        Entry entry = std::move(m_queue.front());
        m_queue.pop_front();
        // Handed while holding the lock: an item handed at once by addOrHand cannot slip between.
        m_busy = true;
        if (!entry.item.isEmpty()) m_hand(entry.item);
        if (entry.paced && m_pace) {
            // Others may queue during the pause. m_busy stays true, so addOrHand queues its item
            // instead of cutting the pause short.
            lock.unlock();
            m_pace();
            lock.lock();
        }
        m_busy = false;
        if (m_queue.empty()) m_drained.notify_all();
    }
    m_drained.notify_all();
}
