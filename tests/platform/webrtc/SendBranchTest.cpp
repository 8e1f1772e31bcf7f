/*
 * Runs real GStreamer pipelines in which an appsrc feeds Opus frames through a payloader and a
 * capsfilter into a fakesink. A pad probe on the sink notes the sequence number and timestamp of
 * each packet that arrives. The tests take the branch out with takeOutSendBranch while its
 * streaming thread is busy, then compare the returned end with what was really delivered. The
 * second test also builds a successor on the same sink pad, set up by continueSendBranch, and
 * checks that numbers and timestamps run on.
 */
#include "platform/webrtc/internal/SendBranch.h"

#include <gst/app/gstappsrc.h>
#include <gst/rtp/gstrtpbuffer.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace zuv::webrtc::internal;

namespace {

constexpr const char* kOpusCaps = "audio/x-opus,channel-mapping-family=(int)0,channels=(int)1,rate=(int)48000";
// At the 48 kHz RTP clock one frame is 960 ticks.
constexpr GstClockTime kFrame = 20 * GST_MSECOND;

// The payload is filler, as the pipeline only packs it into RTP and never decodes it. The caller
// owns the returned buffer; pushing it into an appsrc hands that ownership over.
GstBuffer* opusFrame(GstClockTime pts)
{
    GstBuffer* b = gst_buffer_new_allocate(nullptr, 40, nullptr);
    gst_buffer_memset(b, 0, 0x55, 40);
    GST_BUFFER_PTS(b) = pts;
    GST_BUFFER_DURATION(b) = kFrame;
    return b;
}

// A send branch whose source still drains a full queue on its own thread when it is taken out.
struct BusyBranch {
    GstElement* pipeline = nullptr;
    GstElement* source = nullptr;
    // The fixture holds its own reference on source, payloader and filter, so they outlive their
    // removal from the pipeline and can still be inspected.
    GstElement* payloader = nullptr;
    GstElement* filter = nullptr;
    GstPad* downstream = nullptr;
    // Guards delivered and stamps, which the streaming thread fills while the test thread reads
    // them. The same index in both describes the same packet.
    std::mutex mutex;
    std::vector<guint16> delivered;
    std::vector<guint32> stamps;

    explicit BusyBranch(const std::string& payloaderOptions = "")
    {
        // max-bytes=0 lets the whole backlog queue up, and sync=false drains it as fast as
        // possible instead of in real time. Starting at 1000, the 4000 frames end at number 4999,
        // short of the 16-bit wrap.
        pipeline = gst_parse_launch(
            ("appsrc name=src format=time is-live=true max-bytes=0 caps=" + std::string(kOpusCaps) +
             " ! rtpopuspay name=pay seqnum-offset=1000 " + payloaderOptions +
             " ! capsfilter name=filter ! fakesink name=sink sync=false async=false")
                .c_str(),
            nullptr);
        source = gst_bin_get_by_name(GST_BIN(pipeline), "src");
        payloader = gst_bin_get_by_name(GST_BIN(pipeline), "pay");
        filter = gst_bin_get_by_name(GST_BIN(pipeline), "filter");
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
        downstream = gst_element_get_static_pad(sink, "sink");
        gst_object_unref(sink);
        // The probe keeps a bare pointer to this object and is added before the pipeline plays, so
        // the first packet is noted as well.
        gst_pad_add_probe(downstream, GST_PAD_PROBE_TYPE_BUFFER, &BusyBranch::note, this, nullptr);
        for (int i = 0; i < 4000; ++i) gst_app_src_push_buffer(GST_APP_SRC(source), opusFrame(i * kFrame));
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
    }

    ~BusyBranch()
    {
        // Stopping the pipeline comes first: it ends the streaming thread, after which note() can
        // no longer touch the members being destroyed.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(downstream);
        for (GstElement* e : {source, payloader, filter}) gst_object_unref(e);
        gst_object_unref(pipeline);
    }

    static GstPadProbeReturn note(GstPad*, GstPadProbeInfo* info, gpointer self)
    {
        GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
        if (gst_rtp_buffer_map(GST_PAD_PROBE_INFO_BUFFER(info), GST_MAP_READ, &rtp)) {
            auto* branch = static_cast<BusyBranch*>(self);
            std::lock_guard lock(branch->mutex);
            branch->delivered.push_back(gst_rtp_buffer_get_seq(&rtp));
            branch->stamps.push_back(gst_rtp_buffer_get_timestamp(&rtp));
            gst_rtp_buffer_unmap(&rtp);
        }
        return GST_PAD_PROBE_OK;
    }

    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return delivered.size();
    }

    void waitFor(std::size_t packets)
    {
        // Gives up after 60 seconds without reporting it, so callers have to check the packet
        // count themselves.
        const gint64 end = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
        while (count() < packets && g_get_monotonic_time() < end) g_usleep(50);
    }

    // Builds the successor on the same downstream pad, set to go on from `end`, and gives it
    // `frames` frames from running time `from` on.
    void succeed(const SendBranchEnd& end, GstClockTime from, int frames)
    {
        source = gst_element_factory_make("appsrc", nullptr);
        payloader = gst_element_factory_make("rtpopuspay", nullptr);
        filter = gst_element_factory_make("capsfilter", nullptr);
        GstCaps* caps = gst_caps_from_string(kOpusCaps);
        g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, "is-live", TRUE, nullptr);
        gst_caps_unref(caps);
        // Done before the payloader starts, so that its very first packet already carries on from
        // the old branch.
        continueSendBranch(payloader, end, 48000);
        // The bin takes over the floating reference of each new element; this extra one is the
        // fixture's, which the destructor releases.
        for (GstElement* e : {source, payloader, filter}) gst_object_ref(e);
        gst_bin_add_many(GST_BIN(pipeline), source, payloader, filter, nullptr);
        gst_element_link_many(source, payloader, filter, nullptr);
        GstPad* src = gst_element_get_static_pad(filter, "src");
        // The sink pad takes one peer at a time, so the old branch must have been taken out before
        // this.
        gst_pad_link(src, downstream);
        gst_object_unref(src);
        // Started from the sink side up, so the source can't push into an element that is not
        // running yet.
        for (GstElement* e : {filter, payloader, source}) gst_element_sync_state_with_parent(e);
        for (int i = 0; i < frames; ++i) gst_app_src_push_buffer(GST_APP_SRC(source), opusFrame(from + i * kFrame));
    }
};

}  // namespace

// A rebuilt sender goes on at the number this returns; a packet that left the old branch with
// that number or a later one would reach SRTP twice. Taken out while its source is busy, many
// times over (the source numbers packets right up to the moment it is stopped).
TEST(SendBranch, ASuccessorStartsPastEveryPacketThatLeftTheBranch)
{
    gst_init(nullptr, nullptr);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        BusyBranch branch;
        // The waits run from 20 to 1463 packets, well below the 4000 queued, so each round catches
        // the source at a different point with work still left.
        branch.waitFor(20 + round * 37);
        const std::uint16_t next =
            takeOutSendBranch(branch.pipeline, branch.source, branch.payloader, branch.filter, branch.downstream)
                .nextSeqnum;
        guint16 last = 0;
        std::size_t sent = 0;
        {
            std::lock_guard lock(branch.mutex);
            ASSERT_FALSE(branch.delivered.empty());
            last = branch.delivered.back();
            sent = branch.delivered.size();
        }
        ASSERT_LT(last, 5000);  // no wrap in this test
        EXPECT_GT(next, last) << "a successor would repeat sent numbers";
        // One number may be lost, for a packet that was numbered but never delivered: after 1500
        // the successor may start at 1501 or 1502.
        EXPECT_LE(next, last + 2) << "numbers are not skipped without need";
        // Leaves time for a late packet to reach the probe before the count is compared again.
        g_usleep(2000);
        EXPECT_EQ(branch.count(), sent) << "nothing is delivered once the branch is out";
        EXPECT_EQ(GST_OBJECT_PARENT(branch.source), nullptr);
    }
}

// One ssrc keeps one clock: the successor's first timestamp is the old branch's last one plus
// the running time between the two packets, also across the 32-bit wrap, while the sequence
// numbers run on as well.
TEST(SendBranch, ASuccessorsTimestampsRunOnFromTheLastPacketByTheTimeBetween)
{
    gst_init(nullptr, nullptr);
    struct Case {
        const char* oldOffset;
        GstClockTime gap;
    };
    // The offset 4294967000 is 296 ticks short of 2^32, so the old branch wraps right after its
    // first packet. After ten packets its last stamp is 9 * 960 - 296 = 8344, and a 20 ms gap must
    // give 9304.
    const Case cases[] = {{"", kFrame}, {"", 3 * GST_SECOND + 7 * GST_MSECOND}, {"timestamp-offset=4294967000", kFrame},
                          {"timestamp-offset=4294967000", 2 * GST_SECOND}};
    for (const Case& c : cases) {
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(std::string(c.oldOffset) + " gap " + std::to_string(c.gap) + " round " + std::to_string(round));
            BusyBranch branch(c.oldOffset);
            branch.waitFor(10 + round * 53);
            const SendBranchEnd end =
                takeOutSendBranch(branch.pipeline, branch.source, branch.payloader, branch.filter, branch.downstream);
            std::size_t sent = 0;
            guint16 lastSeq = 0;
            guint32 lastStamp = 0;
            {
                // Held only for this block: waitFor() below takes the same mutex through count()
                // and would deadlock if it were still locked.
                std::lock_guard lock(branch.mutex);
                ASSERT_FALSE(branch.delivered.empty());
                sent = branch.delivered.size();
                lastSeq = branch.delivered.back();
                lastStamp = branch.stamps.back();
            }
            // succeed() overwrites these three pointers, so the references to the old elements
            // have to be dropped first.
            for (GstElement* e : {branch.source, branch.payloader, branch.filter}) gst_object_unref(e);
            // Frame i has the time i * 20 ms, so ten packets sent put the last one at 180 ms, and
            // a 20 ms gap starts the successor at 200 ms.
            const GstClockTime lastPts = (sent - 1) * kFrame;  // every frame is one packet
            branch.succeed(end, lastPts + c.gap, 3);
            branch.waitFor(sent + 3);
            std::lock_guard lock(branch.mutex);
            ASSERT_EQ(branch.delivered.size(), sent + 3);
            // 48 ticks per millisecond: the gap of 3007 ms becomes 144336 ticks. The gaps are
            // whole milliseconds, so the division loses nothing.
            const auto ticks = static_cast<guint32>(c.gap / GST_MSECOND * 48);
            EXPECT_EQ(branch.stamps[sent], static_cast<guint32>(lastStamp + ticks));
            EXPECT_EQ(branch.stamps[sent + 2], static_cast<guint32>(lastStamp + ticks + 2 * 960));
            EXPECT_EQ(branch.delivered[sent], static_cast<guint16>(lastSeq + 1));
        }
    }
}
