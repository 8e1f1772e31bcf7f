/*
 * Lists cameras and delivers their pictures to a sink, stamped with the steady clock. The list
 * holds the V4L2 cameras GStreamer reports, or synthetic ones when there are none, and
 * VideoCapturer::open() looks an id up in that same list to pick the capturer. After start() the
 * frames come on another thread, an own one for the test pattern and a GStreamer streaming thread
 * for a real camera, until stop() or destruction. The sink is held as a plain pointer, so it has
 * to live until stop() has returned.
 */
#include "VideoCapture.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/media/I420Buffer.h"
#include "platform/media/TestPattern.h"
#include "platform/media/VideoFrame.h"

namespace zuv::capture {

namespace {

// Microseconds on the steady clock: good for differences and order between frames, but not a time
// of day.
std::int64_t nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Called at each entry that uses GStreamer; call_once lets several threads arrive here together
// and makes the late ones wait until gst_init() is done.
void ensureGst()
{
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

// The second synthetic camera's room: dark blue, its bar light cyan.
constexpr media::TestPattern::Tint kBlue{200, 90};

// The second camera needs both variables: ZUV_TEST_ENV_ROOT not empty and ZUV_TEST_CAMERAS exactly
// "2". With any other values the list has one entry.
std::vector<CaptureDevice> testPatternCameras()
{
    const std::vector<CaptureCapability> modes{{320, 240, 30, 1}, {640, 480, 30, 1}, {1280, 720, 30, 1}};
    std::vector<CaptureDevice> cameras{{kTestPatternCameraId, "Test Pattern Camera", modes}};
    const char* root = std::getenv("ZUV_TEST_ENV_ROOT");
    const char* asked = std::getenv("ZUV_TEST_CAMERAS");
    if (root && *root && asked && std::string(asked) == "2")
        cameras.push_back({kSecondTestPatternCameraId, "Test Pattern Camera 2", modes});
    return cameras;
}

// Reduces the caps to one entry per picture size, with the fastest and slowest whole frame rate
// found for it. Several structures can share a size, for instance one per pixel format, and are
// merged. Null caps give an empty list, and a structure without a fixed integer width and height
// is skipped.
std::vector<CaptureCapability> capabilitiesOf(GstCaps* caps)
{
    std::vector<CaptureCapability> out;
    for (guint i = 0; caps && i < gst_caps_get_size(caps); ++i) {
        const GstStructure* s = gst_caps_get_structure(caps, i);
        int width = 0, height = 0;
        if (!gst_structure_get_int(s, "width", &width) || !gst_structure_get_int(s, "height", &height))
            continue;
        // V4L2 offers discrete intervals: one fraction or a list of them.
        int fps = 0, slowest = 0;
        // Rates arrive as whole numbers after integer division: 15/2 counts as 7, and 1/2 becomes
        // 0 and is ignored. A list of 30/1, 15/1 and 15/2 thus ends with fps 30 and slowest 7.
        // Both stay 0 when no usable rate is given.
        auto take = [&](int rate) {
            if (rate <= 0) return;
            fps = std::max(fps, rate);
            slowest = slowest == 0 ? rate : std::min(slowest, rate);
        };
        int num = 0, den = 1;
        if (gst_structure_get_fraction(s, "framerate", &num, &den) && den > 0) {
            take(num / den);
        } else if (const GValue* list = gst_structure_get_value(s, "framerate");
                   list && GST_VALUE_HOLDS_LIST(list)) {
            for (guint k = 0; k < gst_value_list_get_size(list); ++k) {
                const GValue* f = gst_value_list_get_value(list, k);
                if (GST_VALUE_HOLDS_FRACTION(f) && gst_value_get_fraction_denominator(f) > 0)
                    take(gst_value_get_fraction_numerator(f) / gst_value_get_fraction_denominator(f));
            }
        }
        const CaptureCapability capability{width, height, fps, slowest};
        auto same = std::find_if(out.begin(), out.end(), [&](const CaptureCapability& c) {
            return c.width == width && c.height == height;
        });
        if (same == out.end()) {
            out.push_back(capability);
        } else {
            same->maxFps = std::max(same->maxFps, fps);
            // A minimum of 0 means that no rate is known yet, so it must not win the comparison: 0
            // merged with 15 gives 15, and 15 merged with 5 gives 5.
            if (slowest > 0) same->minFps = same->minFps == 0 ? slowest : std::min(same->minFps, slowest);
        }
    }
    return out;
}

// Asks the device monitor for video sources and keeps those whose properties name the v4l2 API and
// a device path. The path becomes the id, which V4l2Capturer later hands to v4l2src. Sorting by id
// keeps the order independent of the monitor's.
std::vector<CaptureDevice> listV4l2Devices()
{
    ensureGst();
    std::vector<CaptureDevice> devices;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GList* list = gst_device_monitor_get_devices(monitor);
    for (GList* item = list; item; item = item->next) {
        GstDevice* device = GST_DEVICE(item->data);
        GstStructure* props = gst_device_get_properties(device);
        const char* api = props ? gst_structure_get_string(props, "device.api") : nullptr;
        const char* path = props ? gst_structure_get_string(props, "device.path") : nullptr;
        if (api && path && std::string(api) == "v4l2") {
            gchar* name = gst_device_get_display_name(device);
            GstCaps* caps = gst_device_get_caps(device);
            devices.push_back({path, name ? name : path, capabilitiesOf(caps)});
            if (caps) gst_caps_unref(caps);
            g_free(name);
        }
        // api and path point into props, so it may be freed only after their last use above.
        if (props) gst_structure_free(props);
    }
    g_list_free_full(list, gst_object_unref);
    g_object_unref(monitor);
    std::sort(devices.begin(), devices.end(),
              [](const CaptureDevice& a, const CaptureDevice& b) { return a.uniqueId < b.uniqueId; });
    return devices;
}

// The synthetic camera: a moving bar at the asked size and rate, in a grey room or (the second
// camera) a blue one.
class TestPatternCapturer : public VideoCapturer {
public:
    explicit TestPatternCapturer(bool blue) : m_blue(blue) {}
    // The thread uses this object's members and has to be joined before they go; destroying a
    // joinable std::thread would also end the program.
    ~TestPatternCapturer() override { stop(); }
    bool start(const CaptureCapability& capability, media::VideoSinkInterface* sink) override
    {
        if (!sink || capability.width <= 0 || capability.height <= 0) return false;
        // Joins a thread from an earlier start(), since assigning to a joinable std::thread
        // terminates the program.
        stop();
        m_running = true;
        const int fps = capability.maxFps > 0 ? capability.maxFps : 30;
        m_thread = std::thread([this, capability, sink, fps] {
            // At 30 frames a second the period is 1000000 / 30 = 33333 microseconds.
            const auto period = std::chrono::microseconds(1000000 / fps);
            auto next = std::chrono::steady_clock::now();
            for (int index = 0; m_running; ++index) {
                sink->onFrame(media::TestPattern::movingBar(capability.width, capability.height, index, nowUs(),
                                                            m_blue ? kBlue : media::TestPattern::kGrey));
                // The deadline advances from the previous one, not from the current time, so
                // drawing time does not add up as drift. After a slow frame the deadline may
                // already have passed; the wait then returns at once and the loop catches up.
                next += period;
                std::unique_lock lock(m_mutex);
                m_wake.wait_until(lock, next, [this] { return !m_running; });
            }
        });
        return true;
    }
    void stop() override
    {
        {
            // Changing the flag under the mutex keeps the change from falling between the thread's
            // check of it and its sleep, where the notification would be lost and stop() would
            // wait out the period.
            std::lock_guard lock(m_mutex);
            m_running = false;
        }
        m_wake.notify_all();
        // Waits for a running onFrame() to return, so the sink must not call stop() from inside
        // onFrame().
        if (m_thread.joinable()) m_thread.join();
    }
    bool capturing() const override { return m_running; }

private:
    const bool m_blue;
    std::atomic<bool> m_running{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

// A V4L2 camera: v4l2src, converted and scaled to I420 of the asked size.
class V4l2Capturer : public VideoCapturer {
public:
    explicit V4l2Capturer(std::string path) : m_path(std::move(path)) {}
    ~V4l2Capturer() override { stop(); }

    // Builds and starts the pipeline. True means that GStreamer did not refuse the start, not that
    // a frame has arrived. A maxFps of 0 asks for 30 frames a second.
    bool start(const CaptureCapability& capability, media::VideoSinkInterface* sink) override
    {
        if (!sink || capability.width <= 0 || capability.height <= 0) return false;
        stop();
        ensureGst();
        m_sink = sink;
        m_pipeline = gst_pipeline_new("camera");
        GstElement* src = gst_element_factory_make("v4l2src", nullptr);
        GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
        GstElement* scale = gst_element_factory_make("videoscale", nullptr);
        GstElement* rate = gst_element_factory_make("videorate", nullptr);
        GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
        GstElement* appsink = gst_element_factory_make("appsink", nullptr);
        if (!src || !convert || !scale || !rate || !filter || !appsink) {
            // The elements are not in the pipeline yet, so each one that was made has to be
            // released by itself.
            for (GstElement* e : {src, convert, scale, rate, filter, appsink})
                if (e) gst_object_unref(e);
            gst_object_unref(m_pipeline);
            m_pipeline = nullptr;
            return false;
        }
        g_object_set(src, "device", m_path.c_str(), nullptr);
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width",
                                            G_TYPE_INT, capability.width, "height", G_TYPE_INT,
                                            capability.height, "framerate", GST_TYPE_FRACTION,
                                            capability.maxFps > 0 ? capability.maxFps : 30, 1, nullptr);
        g_object_set(filter, "caps", caps, nullptr);
        gst_caps_unref(caps);
        // With sync off, frames are handed over as they arrive instead of waiting for the pipeline
        // clock. The queue holds at most two, and a full queue drops the oldest rather than
        // holding up the camera.
        g_object_set(appsink, "emit-signals", FALSE, "sync", FALSE, "max-buffers", 2, "drop", TRUE, nullptr);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &V4l2Capturer::onSample;
        // Set before the pipeline plays, as is m_sink, because onSample() may run on the streaming
        // thread before start() returns.
        gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, this, nullptr);
        gst_bin_add_many(GST_BIN(m_pipeline), src, convert, scale, rate, filter, appsink, nullptr);
        if (!gst_element_link_many(src, convert, scale, rate, filter, appsink, nullptr) ||
            gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            // The pipeline owns the elements by now, so stop() releases them along with it.
            stop();
            return false;
        }
        return true;
    }

    void stop() override
    {
        if (!m_pipeline) return;
        // Going to NULL ends the streaming before the pipeline is released, so onSample() no
        // longer runs with this object once stop() has returned.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
    }

    bool capturing() const override { return m_pipeline != nullptr; }

private:
    // Runs on the streaming thread for each new sample. A frame that cannot be mapped is skipped,
    // and the answer is still GST_FLOW_OK, so that the stream goes on.
    static GstFlowReturn onSample(GstAppSink* appsink, gpointer user)
    {
        auto* self = static_cast<V4l2Capturer*>(user);
        GstSample* sample = gst_app_sink_pull_sample(appsink);
        if (!sample) return GST_FLOW_OK;
        GstVideoInfo info;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstVideoFrame frame;
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
            gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
            media::VideoFrame out;
            // The strides are passed because rows may be padded: GStreamer's default I420 layout
            // for a width of 322 has strides of 324 for luma and 164 for the 161 chroma samples.
            out.buffer = media::I420Buffer::copy(
                GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0),
                static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 1)),
                GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 1),
                static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 2)),
                GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 2));
            out.timestampUs = nowUs();
            // The mapping ends before the sink is called, so the sink gets the picture through
            // out.buffer alone.
            gst_video_frame_unmap(&frame);
            self->m_sink->onFrame(out);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    std::string m_path;
    GstElement* m_pipeline = nullptr;
    media::VideoSinkInterface* m_sink = nullptr;
};

}  // namespace

std::vector<CaptureDevice> listCaptureDevices()
{
    auto devices = listV4l2Devices();
    // Synthetic cameras stand in when no V4L2 camera is found and are not listed beside real ones.
    if (devices.empty()) devices = testPatternCameras();
    return devices;
}

// Lists the devices anew on each call, so an id from an earlier list gives nullptr once its camera
// is gone. The synthetic ids likewise open only while no V4L2 camera is present. The capturer
// returned is not started yet.
std::unique_ptr<VideoCapturer> VideoCapturer::open(const std::string& uniqueId)
{
    for (const auto& device : listCaptureDevices()) {
        if (device.uniqueId != uniqueId) continue;
        if (uniqueId == kTestPatternCameraId) return std::make_unique<TestPatternCapturer>(false);
        if (uniqueId == kSecondTestPatternCameraId) return std::make_unique<TestPatternCapturer>(true);
        return std::make_unique<V4l2Capturer>(uniqueId);
    }
    return nullptr;
}

}  // namespace zuv::capture
