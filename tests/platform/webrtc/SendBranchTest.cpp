#include "platform/webrtc/internal/SendBranch.h"

#include <gst/app/gstappsrc.h>
#include <gst/rtp/gstrtpbuffer.h>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace zuv::webrtc::internal;

namespace {

// A send branch whose source still drains a full queue on its own thread when it is taken out.
struct BusyBranch {
    GstElement* pipeline = nullptr;
    GstElement* source = nullptr;
    GstElement* payloader = nullptr;
    GstElement* filter = nullptr;
    GstPad* downstream = nullptr;
    std::mutex mutex;
    std::vector<guint16> delivered;

    BusyBranch()
    {
        pipeline = gst_parse_launch(
            "appsrc name=src format=time is-live=true max-bytes=0 "
            "caps=audio/x-opus,channel-mapping-family=(int)0,channels=(int)1,rate=(int)48000 "
            "! rtpopuspay name=pay seqnum-offset=1000 ! capsfilter name=filter ! fakesink name=sink sync=false async=false",
            nullptr);
        source = gst_bin_get_by_name(GST_BIN(pipeline), "src");
        payloader = gst_bin_get_by_name(GST_BIN(pipeline), "pay");
        filter = gst_bin_get_by_name(GST_BIN(pipeline), "filter");
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
        downstream = gst_element_get_static_pad(sink, "sink");
        gst_object_unref(sink);
        gst_pad_add_probe(downstream, GST_PAD_PROBE_TYPE_BUFFER, &BusyBranch::note, this, nullptr);
        for (int i = 0; i < 4000; ++i) {
            GstBuffer* b = gst_buffer_new_allocate(nullptr, 40, nullptr);
            gst_buffer_memset(b, 0, 0x55, 40);
            GST_BUFFER_PTS(b) = i * 20 * GST_MSECOND;
            GST_BUFFER_DURATION(b) = 20 * GST_MSECOND;
            gst_app_src_push_buffer(GST_APP_SRC(source), b);
        }
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
    }

    ~BusyBranch()
    {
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
            gst_rtp_buffer_unmap(&rtp);
        }
        return GST_PAD_PROBE_OK;
    }

    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return delivered.size();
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
        for (int wait = 0; branch.count() < static_cast<std::size_t>(20 + round * 37) && wait < 200000; ++wait)
            g_usleep(50);
        const std::uint16_t next =
            takeOutSendBranch(branch.pipeline, branch.source, branch.payloader, branch.filter, branch.downstream);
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
        EXPECT_LE(next, last + 2) << "numbers are not skipped without need";
        g_usleep(2000);
        EXPECT_EQ(branch.count(), sent) << "nothing is delivered once the branch is out";
        EXPECT_EQ(GST_OBJECT_PARENT(branch.source), nullptr);
    }
}
