/*
 * Removes one sink from inside another sink's callback and checks that the removed one is not
 * called, not even in the delivery already under way. The video and audio tests share one template
 * and pass in how to add a sink and how to deliver a frame.
 */
#include "platform/media/TestPattern.h"
#include "platform/media/VideoBroadcaster.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zuv::media;

namespace {

// Counts its frames; may take another sink off the broadcaster from inside its callback.
template <typename Broadcaster>
struct Sink : VideoSinkInterface, AudioSinkInterface {
    Broadcaster* broadcaster = nullptr;
    Sink* removes = nullptr;
    int frames = 0;
    void take()
    {
        ++frames;
        // Runs in the middle of a delivery. Both pointers are null by default, so a sink that was
        // given no target only counts.
        if (broadcaster && removes) broadcaster->removeSink(removes);
    }
    void onFrame(const VideoFrame&) override { take(); }
    void onAudioFrame(const AudioFrame&) override { take(); }
};

template <typename Broadcaster>
void expectRemovedSinkNotCalled(const std::function<void(Broadcaster&, Sink<Broadcaster>&)>& add,
                                const std::function<void(Broadcaster&)>& deliver)
{
    Broadcaster broadcaster;
    Sink<Broadcaster> first, second;
    first.broadcaster = &broadcaster;
    first.removes = &second;
    // The order matters: first must get its turn before second, or the removal would come too late
    // to be seen.
    add(broadcaster, first);
    add(broadcaster, second);
    deliver(broadcaster);
    EXPECT_EQ(first.frames, 1);
    EXPECT_EQ(second.frames, 0) << "taken off before its turn";
    // In this round first removes a sink that is already off, which must do no harm, and is itself
    // still served.
    deliver(broadcaster);
    EXPECT_EQ(first.frames, 2);
    EXPECT_EQ(second.frames, 0);
}

}  // namespace

TEST(Broadcaster, VideoSinkRemovedByAnotherSinkIsNotCalled)
{
    expectRemovedSinkNotCalled<VideoBroadcaster>(
        [](VideoBroadcaster& b, Sink<VideoBroadcaster>& s) { b.addOrUpdateSink(&s, {}); },
        [](VideoBroadcaster& b) { b.onFrame(TestPattern::movingBar(32, 16, 0, 0)); });
}

TEST(Broadcaster, AudioSinkRemovedByAnotherSinkIsNotCalled)
{
    expectRemovedSinkNotCalled<AudioBroadcaster>([](AudioBroadcaster& b, Sink<AudioBroadcaster>& s) { b.addSink(&s); },
                                                 [](AudioBroadcaster& b) { b.onAudioFrame(AudioFrame::silence(48000, 1, 480)); });
}
