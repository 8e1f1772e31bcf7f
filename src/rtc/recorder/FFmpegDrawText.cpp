/*
 * Draws text labels onto I420 frames in place with FFmpeg's drawtext filter. addText and clearText
 * only change the label list; drawFrame then rebuilds the graph through init or, for a single
 * label, sends it new options through configure. A frame is copied into m_in, passes the graph
 * from buffer source to sink, and comes back from m_out into the caller's planes. The filter
 * library is loaded at run time, so its functions are called through a table of pointers.
 */
#include "FFmpegDrawText.h"

#include "VideoCompositor.h"
#include "platform/webrtc/WebRtcLog.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <libyuv.h>

#include <mutex>

namespace zuv::recorder {

namespace {

// The filter library and the thirty it brings (speech, Vulkan, ...) cost every client about
// 10 MB resident while only a recording with labels uses them: it is opened at the first label.
struct FilterLibrary {
// The type comes from FFmpeg's own declaration, so a pointer cannot differ from the function it
// stands for; the :: is needed because the member has the same name.
#define ZUV_FILTER_CALL(name) decltype(&::name) name = nullptr;
// Expanded twice, to declare the members and to look them up, so a new call is added here alone.
#define ZUV_FILTER_CALLS(X)                                                                                           \
    X(avfilter_inout_alloc)                                                                                            \
    X(avfilter_inout_free)                                                                                             \
    X(avfilter_graph_alloc)                                                                                            \
    X(avfilter_graph_free)                                                                                             \
    X(avfilter_get_by_name)                                                                                            \
    X(avfilter_graph_create_filter)                                                                                    \
    X(avfilter_graph_parse_ptr)                                                                                        \
    X(avfilter_graph_config)                                                                                           \
    X(avfilter_graph_send_command)                                                                                     \
    X(av_buffersrc_add_frame_flags)                                                                                    \
    X(av_buffersink_get_frame)
    ZUV_FILTER_CALLS(ZUV_FILTER_CALL)
#undef ZUV_FILTER_CALL

    // Null when the library or one of its calls is missing (logged once).
    static const FilterLibrary* get()
    {
        // Initialised once, also with several threads calling; a failure is kept too, so a later
        // call does not try again.
        static const FilterLibrary* loaded = [] () -> const FilterLibrary* {
            // The major version of the headers built against picks the file, e.g. 9 gives
            // libavfilter.so.9, because structures and calls may differ between majors.
            const std::string file = "libavfilter.so." + std::to_string(LIBAVFILTER_VERSION_MAJOR);
            void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                ZUV_RTC_LOG(Error, "FFmpegDrawText: cannot open " << file << ": " << ::dlerror());
                return nullptr;
            }
            static FilterLibrary library;
            // Lookup goes on after a missing name, so all of them are logged, but one is enough to
            // refuse the library.
            bool complete = true;
#define ZUV_FILTER_CALL(name)                                                                                         \
    library.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                                       \
    if (!library.name) {                                                                                               \
        ZUV_RTC_LOG(Error, "FFmpegDrawText: " << file << " has no " #name);                                            \
        complete = false;                                                                                              \
    }
            ZUV_FILTER_CALLS(ZUV_FILTER_CALL)
#undef ZUV_FILTER_CALL
            return complete ? &library : nullptr;  // the library stays open for the process
        }();
        return loaded;
    }
#undef ZUV_FILTER_CALLS
};

}  // namespace

std::string FFmpegDrawText::fontFile()
{
    static std::once_flag once;
    static std::string file;
    // Looked up once for the process; if no font is found, the empty result is kept.
    std::call_once(once, [] {
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (!config) return;
        // Tried in order until one gives a file. fontconfig answers with its closest font, so a
        // result need not be the named one.
        for (const char* name : {"Noto Sans CJK SC", "Noto Sans CJK", "Noto Serif CJK SC", "sans-serif"}) {
            FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
            FcConfigSubstitute(config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            FcPattern* match = FcFontMatch(config, pattern, &result);
            FcChar8* path = nullptr;
            if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                file = reinterpret_cast<const char*>(path);
            if (match) FcPatternDestroy(match);
            FcPatternDestroy(pattern);
            if (!file.empty()) break;
        }
        FcConfigDestroy(config);
        ZUV_RTC_LOG(Info, "FFmpegDrawText: label font " << file);
    });
    return file;
}

// The style ends with a colon so that a label's own options can follow it directly.
FFmpegDrawText::FFmpegDrawText()
    : m_style("fontfile=" + EscapeOptionValue(fontFile()) +
              ":fontcolor=white:fontsize=20:box=1:boxcolor=black@0.3:")
{
}

FFmpegDrawText::~FFmpegDrawText() { release(); }

void FFmpegDrawText::addText(const std::string& text_options)
{
    // A region without a name has no label, and drawtext refuses a filter without text.
    if (text_options.empty()) return;
    // Set when a second label arrives before the next draw; init then names the ends of the chain.
    if (m_changed && !m_labels.empty()) m_multiple = true;
    m_labels.push_back(text_options);
    m_changed = true;
}

// Leaves m_changed and the graph as they are; the next addText marks the change drawFrame acts on.
void FFmpegDrawText::clearText()
{
    m_labels.clear();
    m_multiple = false;
}

std::string FFmpegDrawText::filterArgs(std::size_t i) const { return m_style + m_labels[i]; }

bool FFmpegDrawText::init(int width, int height)
{
    release();
    if (m_labels.empty()) m_labels.push_back(std::string());
    // Each filter's arguments are escaped once more for the graph description, so no label
    // can end its filter or the graph.
    std::string description;
    for (std::size_t i = 0; i < m_labels.size(); ++i)
        description += (i ? ",drawtext=" : "drawtext=") + EscapeForGraph(filterArgs(i));
    // The names match those given to the source and sink below.
    if (m_multiple) description = "[in]" + description + "[out]";
    m_description = description;
    m_changed = false;
    ZUV_RTC_LOG(Info, "FFmpegDrawText::init: " << description);

    // Each failure ends in release, so a failed init leaves m_graph null, which drawFrame checks
    // before drawing.
    auto fail = [this](const std::string& why) {
        ZUV_RTC_LOG(Error, "FFmpegDrawText::init: " << why);
        release();
        return false;
    };
    const FilterLibrary* lib = FilterLibrary::get();
    if (!lib) return fail("no filter library: labels are not drawn");
    m_outputs = lib->avfilter_inout_alloc();
    m_inputs = lib->avfilter_inout_alloc();
    m_graph = lib->avfilter_graph_alloc();
    if (!m_outputs || !m_inputs || !m_graph) return fail("Cannot alloc filter resource");
    char args[256];
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d", width, height, AV_PIX_FMT_YUV420P,
                  1, 1);
    if (lib->avfilter_graph_create_filter(&m_src, lib->avfilter_get_by_name("buffer"), "in", args, nullptr, m_graph) < 0)
        return fail("Cannot create buffer source");
    if (lib->avfilter_graph_create_filter(&m_sink, lib->avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, m_graph) <
        0)
        return fail("Cannot create buffer sink");
    // Without this the graph could settle on another pixel format, while drawFrame copies three
    // I420 planes out of it.
    const enum AVPixelFormat fmts[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
    if (av_opt_set_int_list(m_sink, "pix_fmts", fmts, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0)
        return fail("Cannot set output pixel format");
    // Names are seen from the graph text: its open input "in" is fed by the source's output, so
    // m_outputs describes the source and m_inputs the sink. av_strdup is needed because
    // avfilter_inout_free frees the names.
    m_outputs->name = av_strdup("in");
    m_outputs->filter_ctx = m_src;
    m_outputs->pad_idx = 0;
    m_outputs->next = nullptr;
    m_inputs->name = av_strdup("out");
    m_inputs->filter_ctx = m_sink;
    m_inputs->pad_idx = 0;
    m_inputs->next = nullptr;
    const int ret = lib->avfilter_graph_parse_ptr(m_graph, description.c_str(), &m_inputs, &m_outputs, nullptr);
    if (ret < 0) return fail("Cannot parse graph config: " + description + ", ret:" + std::to_string(ret));
    if (lib->avfilter_graph_config(m_graph, nullptr) < 0) return fail("Cannot set graph config");
    m_in = av_frame_alloc();
    m_out = av_frame_alloc();
    if (!m_in || !m_out) return fail("Could not allocate av frames");
    m_in->format = AV_PIX_FMT_YUV420P;
    m_in->width = width;
    m_in->height = height;
    if (av_frame_get_buffer(m_in, 32) < 0) return fail("Could not get  av frame buffer");
    m_width = width;
    m_height = height;
    // Set last: release zeroed it, so a failed init never claims a usable chain.
    m_graphLabels = m_labels.size();
    return true;
}

// Changes the drawtext options in the running graph, which keeps its filters and frames. The
// options go in without the graph escaping of init, since no graph text is parsed here.
bool FFmpegDrawText::configure(const std::string& options)
{
    ZUV_RTC_LOG(Info, "FFmpegDrawText::configure: config: " << options);
    if (!m_graph) {
        ZUV_RTC_LOG(Info, "FFmpegDrawText::configure: Invalid filter graph");
        return false;
    }
    char reply[256] = {};
    const FilterLibrary* lib = FilterLibrary::get();  // a graph exists, so the library does
    if (lib->avfilter_graph_send_command(m_graph, "drawtext", "reinit", options.c_str(), reply, sizeof reply, 0) < 0) {
        ZUV_RTC_LOG(Error, "FFmpegDrawText::configure: Cannot configure filter: " << options);
        return false;
    }
    return true;
}

void FFmpegDrawText::release()
{
    // Only what the library made is freed through it, so an unused overlay never opens it.
    if (m_inputs || m_outputs || m_graph) {
        const FilterLibrary* lib = FilterLibrary::get();
        // These calls also null the pointers, so release may run again, as it does at the start of
        // init and in the destructor.
        lib->avfilter_inout_free(&m_inputs);
        lib->avfilter_inout_free(&m_outputs);
        lib->avfilter_graph_free(&m_graph);
    }
    // Both filters belong to the graph and went with it.
    m_src = m_sink = nullptr;
    m_graphLabels = 0;
    av_frame_free(&m_in);
    av_frame_free(&m_out);
}

namespace {

// Used both into and out of the graph: a plain copy for equal sizes, box-filter scaling otherwise.
// Returns false when libyuv refuses the arguments.
bool CopyOrScale(const std::uint8_t* sy, int ssy, const std::uint8_t* su, int ssu, const std::uint8_t* sv, int ssv,
                 int sw, int sh, std::uint8_t* dy, int dsy, std::uint8_t* du, int dsu, std::uint8_t* dv, int dsv,
                 int dw, int dh)
{
    int ret;
    if (sw == dw && sh == dh) {
        ret = libyuv::I420Copy(sy, ssy, su, ssu, sv, ssv, dy, dsy, du, dsu, dv, dsv, dw, dh);
        if (ret) ZUV_RTC_LOG(Error, "FFmpegDrawText: libyuv::I420Copy failed:" << ret);
    } else {
        ret = libyuv::I420Scale(sy, ssy, su, ssu, sv, ssv, sw, sh, dy, dsy, du, dsu, dv, dsv, dw, dh,
                                libyuv::kFilterBox);
        if (ret) ZUV_RTC_LOG(Error, "FFmpegDrawText: libyuv::I420Scale failed:" << ret);
    }
    return ret == 0;
}

}  // namespace

bool FFmpegDrawText::drawFrame(CompBuffer* frame)
{
    if (!frame || frame->width == 0 || frame->height == 0) {
        ZUV_RTC_LOG(Error, "FFmpegDrawText::drawFrame: Invalid size, width:" << (frame ? frame->width : 0)
                                                                             << ", heigh" << (frame ? frame->height : 0));
        return false;
    }
    const int fw = static_cast<int>(frame->width), fh = static_cast<int>(frame->height);
    // First frame: init also clears m_changed, so the change block below is passed over.
    if (m_width == 0 || m_height == 0) {
        m_width = fw;
        m_height = fh;
        init(fw, fh);
        m_configured = true;
    }
    if (fw != m_width || fh != m_height) {
        ZUV_RTC_LOG(Info, "FFmpegDrawText::drawFrame: re-config size:" << m_width << "x" << m_height << " -> " << fw
                                                                       << "x" << fh);
        m_width = fw;
        m_height = fh;
        // A new size takes the rebuild path, since m_in still has the old one: with m_in at
        // 1280x720 and a 640x360 frame, init runs again.
        m_changed = true;
    }
    if (m_changed) {
        // The reconfiguration reaches every drawtext filter of the graph: a chain left from
        // several labels is rebuilt, or each of its filters would draw the one label.
        if (m_multiple || m_labels.size() != 1 || !m_graph || m_graphLabels != 1 ||
            (m_in && (m_in->width != m_width || m_in->height != m_height))) {
            init(m_width, m_height);
            m_configured = true;
        } else if (configure(filterArgs(0))) {
            m_configured = true;
        } else {
            // A refused reinit falls back to a full rebuild.
            m_configured = false;
            init(m_width, m_height);
        }
        m_changed = false;
    }
    // Label and size changes are taken in above even while disabled, so they are not lost when
    // drawing is switched on.
    if (!m_enabled) return true;
    if (!m_graph || !m_in) {
        ZUV_RTC_LOG(Info, "FFmpegDrawText::drawFrame: filter graph not ready!");
        return false;
    }
    const FilterLibrary* lib = FilterLibrary::get();  // a graph exists, so the library does
    // The graph may still hold a reference to this buffer from the last frame; then m_in gets a
    // fresh one instead of writing under the graph.
    if (av_frame_make_writable(m_in) < 0) return false;
    if (!CopyOrScale(frame->y, frame->stride_y, frame->u, frame->stride_u, frame->v, frame->stride_v, fw, fh,
                     m_in->data[0], m_in->linesize[0], m_in->data[1], m_in->linesize[1], m_in->data[2],
                     m_in->linesize[2], m_in->width, m_in->height))
        return false;
    // KEEP_REF leaves m_in with its buffer; without it the source would take the reference and
    // m_in would be empty for the next frame.
    if (lib->av_buffersrc_add_frame_flags(m_src, m_in, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
        ZUV_RTC_LOG(Error, "FFmpegDrawText::drawFrame: Error while feeding the filtergraph");
        return false;
    }
    if (lib->av_buffersink_get_frame(m_sink, m_out) < 0) {
        ZUV_RTC_LOG(Error, "FFmpegDrawText::drawFrame: av_buffersink_get_frame error");
        return false;
    }
    // The first write to the caller's planes: any failure above leaves the picture as it came.
    const bool ok = CopyOrScale(m_out->data[0], m_out->linesize[0], m_out->data[1], m_out->linesize[1], m_out->data[2],
                                m_out->linesize[2], m_out->width, m_out->height, frame->y, frame->stride_y, frame->u,
                                frame->stride_u, frame->v, frame->stride_v, fw, fh);
    // Gives up the picture's buffers; m_out is filled again on the next call.
    av_frame_unref(m_out);
    return ok;
}

}  // namespace zuv::recorder
