#include "RecorderObserverList.h"

#include "platform/dispatch/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace zuv::recorder;

namespace {

struct Stream {
    int type;
    std::string id;
    int asked = 0;
};

}  // namespace

// The recorder reaches a stream by its id: the first entry of that id answers, others and
// unknown ids are left alone, and a stream without a handle is refused.
TEST(RecorderObserverList, KeyFrameReachesTheFirstEntryOfItsId)
{
    Stream streams[] = {{1, "abc"}, {1, "abc"}, {1, "def"}};
    RecorderObserverList list;
    for (Stream& s : streams) {
        RecorderObserver o;
        o.type = s.type;
        o.stream_id = s.id;
        o.handle = &s;
        o.request_key_frame = [&s] { ++s.asked; };
        EXPECT_EQ(list.AddObserver(o), 0);
    }
    RecorderObserver noHandle;
    noHandle.stream_id = "abc";
    EXPECT_EQ(list.AddObserver(noHandle), -1);

    const struct {
        const char* id;
        int first, second, third;
    } cases[] = {{"abc", 1, 0, 0}, {"def", 1, 0, 1}, {"xyz", 1, 0, 1}, {"", 1, 0, 1}};
    for (const auto& c : cases) {
        list.AskForKeyFrame(c.id);
        EXPECT_EQ(streams[0].asked, c.first) << c.id;
        EXPECT_EQ(streams[1].asked, c.second) << c.id;
        EXPECT_EQ(streams[2].asked, c.third) << c.id;
    }

    // Removed, the first gives the id over to the second.
    EXPECT_TRUE(list.RemoveObserver(&streams[0]));
    EXPECT_FALSE(list.RemoveObserver(&streams[0]));
    list.AskForKeyFrame("abc");
    EXPECT_EQ(streams[0].asked, 1);
    EXPECT_EQ(streams[1].asked, 1);
}

// An encoder's request runs on the encoder's own queue, never on the recorder's thread.
TEST(RecorderObserverList, EncoderRequestRunsOnItsQueue)
{
    zuv::platform::SerialQueue encoderQueue("encoder");
    std::atomic<bool> onQueue{false};
    std::atomic<int> asked{0};
    int handle = 0;
    RecorderObserver o;
    o.type = 0;
    o.stream_id = "00";
    o.handle = &handle;
    o.task_queue = &encoderQueue;
    o.request_key_frame = [&] {
        onQueue = encoderQueue.isCurrent();
        ++asked;
    };
    RecorderObserverList list;
    ASSERT_EQ(list.AddObserver(o), 0);
    list.AskForKeyFrame("00");
    ASSERT_TRUE(encoderQueue.postSync([] {}));  // runs after the posted request
    EXPECT_EQ(asked.load(), 1);
    EXPECT_TRUE(onQueue.load());
}
