#include "SendBranch.h"

#include <initializer_list>

namespace zuv::webrtc::internal {

SendBranchEnd takeOutSendBranch(GstElement* pipeline, GstElement* source, GstElement* payloader, GstElement* filter,
                                GstPad* downstream)
{
    // The source's own thread may still be pushing what it has queued; stopping it waits for
    // that push, so the count read afterwards covers every packet that got out. (Read before,
    // a packet numbered meanwhile went out twice and SRTP refused the second as a replay.)
    gst_element_set_locked_state(source, TRUE);
    gst_element_set_state(source, GST_STATE_NULL);
    SendBranchEnd end;
    guint last = 0;
    GstStructure* stats = nullptr;
    g_object_get(payloader, "seqnum", &last, "stats", &stats, nullptr);
    end.nextSeqnum = static_cast<std::uint16_t>(last + 1);
    // The stats give the last packet's running time in clock units (none before the first).
    guint timestamp = 0;
    guint rate = 0;
    guint64 ticks = GST_CLOCK_TIME_NONE;
    if (stats && gst_structure_get_uint(stats, "timestamp", &timestamp) &&
        gst_structure_get_uint(stats, "clock-rate", &rate) && rate > 0 &&
        gst_structure_get_uint64(stats, "running-time", &ticks) && ticks != GST_CLOCK_TIME_NONE) {
        end.lastTimestamp = timestamp;
        // Rounded up, so the same rate turns it back into the same count.
        end.lastRunningTime = gst_util_uint64_scale_ceil(ticks, GST_SECOND, rate);
    }
    if (stats) gst_structure_free(stats);
    GstPad* src = gst_element_get_static_pad(filter, "src");
    if (src && downstream) gst_pad_unlink(src, downstream);
    if (src) gst_object_unref(src);
    for (GstElement* e : {payloader, filter}) {
        gst_element_set_locked_state(e, TRUE);
        gst_element_set_state(e, GST_STATE_NULL);
    }
    for (GstElement* e : {source, payloader, filter}) gst_bin_remove(GST_BIN(pipeline), e);
    return end;
}

void continueSendBranch(GstElement* payloader, const SendBranchEnd& end, std::uint32_t clockRate)
{
    g_object_set(payloader, "seqnum-offset", static_cast<gint>(end.nextSeqnum), nullptr);
    if (!end.lastTimestamp || !clockRate) return;
    // The payloader stamps offset + running time in clock units; this offset puts the last
    // packet's running time at its old timestamp, so the clock runs on as if never rebuilt.
    const std::uint64_t lastTicks = gst_util_uint64_scale_int(end.lastRunningTime, static_cast<gint>(clockRate), GST_SECOND);
    const auto offset = static_cast<std::uint32_t>(*end.lastTimestamp - static_cast<std::uint32_t>(lastTicks));
    g_object_set(payloader, "timestamp-offset", static_cast<guint>(offset), nullptr);
}

}  // namespace zuv::webrtc::internal
