/*
 * Checks that the pool drops null and repeated listeners and notifies the rest by address.
 */
#include <zuvsdk/EventSinkPool.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Sink {
    virtual ~Sink() = default;
    virtual void hit(std::vector<Sink*>& order) { order.push_back(this); }
};

TEST(EventSinkPool, KeepsEachListenerOnceInAddressOrderAndIgnoresNull)
{
    // Array elements have rising addresses, so adding 2, 0, null, 2, 1 must notify 0, 1, 2.
    Sink sinks[3];
    ZUVSDK::EventSinkPool<Sink> pool;
    pool.addSink(&sinks[2]);
    pool.addSink(&sinks[0]);
    pool.addSink(nullptr);
    pool.addSink(&sinks[2]);
    pool.addSink(&sinks[1]);
    EXPECT_EQ(pool.size(), 3u);
    std::vector<Sink*> order;
    pool.notify([&](Sink* s) { s->hit(order); });
    EXPECT_EQ(order, (std::vector<Sink*>{&sinks[0], &sinks[1], &sinks[2]}));
}

}  // namespace
