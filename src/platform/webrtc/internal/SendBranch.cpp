#include "SendBranch.h"

#include <initializer_list>

namespace zuv::webrtc::internal {

std::uint16_t takeOutSendBranch(GstElement* pipeline, GstElement* source, GstElement* payloader, GstElement* filter,
                                GstPad* downstream)
{
    // The source's own thread may still be pushing what it has queued; stopping it waits for
    // that push, so the count read afterwards covers every packet that got out. (Read before,
    // a packet numbered meanwhile went out twice and SRTP refused the second as a replay.)
    gst_element_set_locked_state(source, TRUE);
    gst_element_set_state(source, GST_STATE_NULL);
    guint last = 0;
    g_object_get(payloader, "seqnum", &last, nullptr);
    GstPad* src = gst_element_get_static_pad(filter, "src");
    if (src && downstream) gst_pad_unlink(src, downstream);
    if (src) gst_object_unref(src);
    for (GstElement* e : {payloader, filter}) {
        gst_element_set_locked_state(e, TRUE);
        gst_element_set_state(e, GST_STATE_NULL);
    }
    for (GstElement* e : {source, payloader, filter}) gst_bin_remove(GST_BIN(pipeline), e);
    return static_cast<std::uint16_t>(last + 1);
}

}  // namespace zuv::webrtc::internal
