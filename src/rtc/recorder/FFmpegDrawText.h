#pragma once

#include "RecorderTypes.h"

#include <string>
#include <vector>

struct AVFilterGraph;
struct AVFilterContext;
struct AVFilterInOut;
struct AVFrame;

namespace zuv::recorder {

// Draws the participants' labels onto a composed I420 canvas in place through FFmpeg's
// drawtext filter. The graph is rebuilt only when the labels change; one label is changed
// with a reconfiguration command. Used on the transcoder's thread only.
class FFmpegDrawText {
public:
    FFmpegDrawText();
    ~FFmpegDrawText();
    FFmpegDrawText(const FFmpegDrawText&) = delete;
    FFmpegDrawText& operator=(const FFmpegDrawText&) = delete;

    void addText(const std::string& text_options);
    void clearText();
    bool init(int width, int height);
    bool configure(const std::string& options);
    bool drawFrame(CompBuffer* frame);
    void release();

    void setEnabled(bool enabled) { m_enabled = enabled; }
    const std::string& description() const { return m_description; }

    // The label font: a CJK-capable system font found through fontconfig.
    static std::string fontFile();

private:
    std::string filterArgs(std::size_t i) const;

    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_src = nullptr;
    AVFilterContext* m_sink = nullptr;
    AVFilterInOut* m_outputs = nullptr;
    AVFilterInOut* m_inputs = nullptr;
    AVFrame* m_in = nullptr;
    AVFrame* m_out = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::string m_style;
    std::vector<std::string> m_labels;  // one drawtext filter each
    std::string m_description;
    bool m_changed = false;
    bool m_configured = false;
    bool m_multiple = false;
    std::size_t m_graphLabels = 0;  // drawtext filters in the built graph
    bool m_enabled = false;
};

}  // namespace zuv::recorder
