/*
 * Checks the recorder's picture composition from the layout's JSON to the label pixels.
 * ConvertJsonToLayout yields regions, LayoutRegions scales their frames onto a canvas and writes
 * each region's drawtext string, and FFmpegDrawText draws those strings in a separate step. The
 * label tests compare whole luma planes with ReferenceLabel, which runs FFmpeg's drawtext filter
 * directly on a black picture of the same size.
 */
#include "FFmpegDrawText.h"
#include "VideoCompositor.h"
#include "TestPicture.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace zuv::recorder;
using zuv::recorder::test::Picture;

namespace {

// drawtext fed from a file with expansion off: the text exactly as it stands.
std::vector<std::uint8_t> ReferenceLabel(const std::string& text, int w, int h, int x, int y)
{
    const std::string path =
        std::filesystem::temp_directory_path() / ("zuv_label_" + std::to_string(::getpid()));
    // The temporary stream closes at the end of this statement, so the text is on file before
    // drawtext reads it when the filter is created.
    std::ofstream(path, std::ios::binary) << text;
    AVFilterGraph* graph = avfilter_graph_alloc();
    AVFilterContext *src = nullptr, *sink = nullptr;
    char args[128];
    // The size and format declared here must match those set on the input frame below.
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=0:time_base=1/1", w, h);
    avfilter_graph_create_filter(&src, avfilter_get_by_name("buffer"), "in", args, nullptr, graph);
    avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph);
    AVFilterContext* draw = nullptr;
    // The font, size and box must be those FFmpegDrawText uses, or the exact comparisons fail for
    // every name.
    const std::string drawArgs =
        "fontfile=" + EscapeOptionValue(FFmpegDrawText::fontFile()) +
        ":fontcolor=white:fontsize=20:box=1:boxcolor=black@0.3:expansion=none:textfile=" +
        EscapeOptionValue(path) + ":x=" + std::to_string(x) + ":y=" + std::to_string(y);
    EXPECT_GE(avfilter_graph_create_filter(&draw, avfilter_get_by_name("drawtext"), "dt", drawArgs.c_str(),
                                           nullptr, graph),
              0);
    avfilter_link(src, 0, draw, 0);
    avfilter_link(draw, 0, sink, 0);
    avfilter_graph_config(graph, nullptr);
    AVFrame* in = av_frame_alloc();
    in->format = 0;
    in->width = w;
    in->height = h;
    av_frame_get_buffer(in, 32);
    // Rows are filled one at a time because linesize can be wider than the picture. Luma 0 with
    // chroma 128 gives a black, colourless ground.
    for (int r = 0; r < h; ++r) std::fill_n(in->data[0] + r * in->linesize[0], w, 0);
    for (int p = 1; p < 3; ++p)
        for (int r = 0; r < h / 2; ++r) std::fill_n(in->data[p] + r * in->linesize[p], w / 2, 128);
    EXPECT_GE(av_buffersrc_add_frame(src, in), 0);
    AVFrame* out = av_frame_alloc();
    av_buffersink_get_frame(sink, out);
    std::vector<std::uint8_t> luma(w * h);
    // Drops the row padding, so the result is w * h bytes and can be compared with a Picture's y
    // as a whole.
    for (int r = 0; r < h; ++r) std::copy_n(out->data[0] + r * out->linesize[0], w, luma.data() + r * w);
    av_frame_free(&in);
    av_frame_free(&out);
    // Frees the filter contexts along with the graph, so src, draw and sink are not freed one by
    // one.
    avfilter_graph_free(&graph);
    std::filesystem::remove(path);
    return luma;
}

}  // namespace

TEST(Compositor, LayoutJson)
{
    // Numbers may come as strings ("1280") but not with trailing letters ("12x"). A missing layout
    // is an error, while an empty one, or an object in place of the array, succeeds with no
    // regions. An incomplete entry after a complete one is left out with result 0; the lone entry
    // without a height gives -1.
    struct Case {
        const char* json;
        int result;
        std::size_t regions;
    } cases[] = {
        {R"({"resolution_x":1280,"resolution_y":720})", -1, 0},
        {R"({"resolution_x":1280,"resolution_y":720,"layout":[]})", 0, 0},
        {R"({"resolution_x":"1280","resolution_y":720,"layout":[{"stream_id":"a","nickname":"n","left":0,"top":0,"width":1,"height":1}]})",
         0, 1},
        {R"({"resolution_x":1280,"resolution_y":720,"layout":[{"stream_id":"a","nickname":"n","left":0,"top":0,"width":1,"height":1},{"stream_id":"b","left":0}]})",
         0, 1},
        {R"({"resolution_x":1280,"resolution_y":720,"layout":[{"stream_id":"a","nickname":"n","left":0,"top":0,"width":1}]})",
         -1, 0},
        {R"({"resolution_x":1280,"resolution_y":720,"layout":{"stream_id":"a"}})", 0, 0},
        {R"({"resolution_x":"12x","resolution_y":720,"layout":[]})", -1, 0},
        {R"({"resolution_x":1280,"resolution_y":720,"layout":[{"stream_id":7,"nickname":true,"left":"0.5","top":0,"width":0.5,"height":1}]})",
         0, 1},
        {"not json", -1, 0},
        {"", -1, 0},
    };
    for (const Case& c : cases) {
        RecordLayout layout;
        EXPECT_EQ(ConvertJsonToLayout(&layout, c.json), c.result) << c.json;
        EXPECT_EQ(layout.regions.size(), c.regions) << c.json;
    }
    RecordLayout layout;
    // Picks the row with stream_id 7 and nickname true by its index, so a row inserted above it
    // must move this number too. Both values are kept as text.
    ConvertJsonToLayout(&layout, cases[7].json);
    EXPECT_EQ(layout.regions[0].stream_id, "7");
    EXPECT_EQ(layout.regions[0].nickname, "true");
    EXPECT_EQ(layout.canvas_width, 1280);
}

TEST(Compositor, RegionsAreFittedClippedAndSkipped)
{
    Picture canvas(1280, 720);
    Picture frame(640, 480, 200);
    std::vector<RecordRegion> regions(1);
    regions[0].nickname = "null";
    regions[0].width = 0.25;
    regions[0].height = 0.5;
    regions[0].frame = &frame.buffer;
    ASSERT_EQ(LayoutRegions(&canvas.buffer, regions), 0);
    int x0, y0, x1, y1;
    // The region is 0.25 * 1280 = 320 by 0.5 * 720 = 360. The 640x480 frame keeps its shape and
    // becomes 320x240, centred with (360 - 240) / 2 = 60 rows above it. The nickname "null" yields
    // no label.
    canvas.bright(x0, y0, x1, y1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 60);
    EXPECT_EQ(x1 - x0 + 1, 320);
    EXPECT_EQ(y1 - y0 + 1, 240);
    EXPECT_EQ(regions[0].drawtext, "");

    // Clipped at the canvas edge: left 0.9, width 0.2 keeps 128 columns.
    Picture wide(256, 256, 200);
    regions[0] = RecordRegion{"s", "Ann", "", 0.9, 0, 0.2, 1, &wide.buffer};
    ASSERT_EQ(LayoutRegions(&canvas.buffer, regions), 0);
    canvas.bright(x0, y0, x1, y1);
    // 0.9 * 1280 = 1152, and the label stands 12 to the right of that and 24 above the bottom:
    // 1164 and 720 - 24 = 696. The columns lit by the previous call are dark again, so each layout
    // starts from a cleared canvas.
    EXPECT_EQ(x0, 1152);
    EXPECT_EQ(x1, 1279);
    EXPECT_EQ(regions[0].drawtext, "text=Ann:x=1164:y=696");
    // A strip 20 pixels high at the top: its label's place wraps below the canvas, unseen.
    regions[0] = RecordRegion{"s", "Ann", "", 0, 0, 0.5, 20.0 / 720, &wide.buffer};
    ASSERT_EQ(LayoutRegions(&canvas.buffer, regions), 0);
    // 20 - 24 = -4, which as an unsigned 32-bit number is 4294967296 - 4.
    EXPECT_EQ(regions[0].drawtext, "text=Ann:x=12:y=4294967292");

    // A region with nothing left after clipping is passed over; the others are still drawn.
    regions = {RecordRegion{"z", "null", "", 1.0, 0, 0.2, 0.5, &wide.buffer},
               RecordRegion{"s", "null", "", 0, 0, 0.5, 0.5, &frame.buffer}};
    EXPECT_EQ(LayoutRegions(&canvas.buffer, regions), 0);
    canvas.bright(x0, y0, x1, y1);
    // The second region is 640x360, so its frame is fitted to 480x360 and begins at (640 - 480) /
    // 2 = 80.
    EXPECT_EQ(x0, 80);
}

TEST(Compositor, HostileNicknamesAreDrawnLiterally)
{
    // Each name holds characters that filter strings or drawtext's expansion treat as syntax, text
    // that looks like an option, a line break or non-Latin letters.
    const std::string names[] = {"a:b",         "it's",
                                 "x,y;z",       "[in]",
                                 "back\\slash", "100%",
                                 "%{pts}",      "textfile=/etc/passwd",
                                 "日本語 名前", "a\\:b'c[d],e;f%g",
                                 "two\nlines"};
    for (const std::string& name : names) {
        Picture canvas(320, 96);
        std::vector<RecordRegion> regions(1);
        Picture frame(32, 32, 0);
        regions[0] = RecordRegion{"s", name, "", 0, 0, 1, 1, &frame.buffer};
        ASSERT_EQ(LayoutRegions(&canvas.buffer, regions), 0);
        // LayoutRegions only prepares the label string, so it is drawn here on a fresh picture,
        // free of the region's frame.
        Picture blank(320, 96);
        FFmpegDrawText text;
        text.setEnabled(true);
        text.addText(regions[0].drawtext);
        ASSERT_TRUE(text.drawFrame(&blank.buffer)) << name;
        // The region fills the 320x96 canvas, which puts its label at x 12 and y 96 - 24 = 72.
        EXPECT_EQ(blank.y, ReferenceLabel(name, 320, 96, 12, 96 - 24)) << name << "\n" << text.description();
    }
    // One label changed is drawn with its new text (the filter reconfigured, not rebuilt).
    FFmpegDrawText one;
    one.setEnabled(true);
    one.addText("text=Ann:x=12:y=10");
    Picture first(320, 96);
    ASSERT_TRUE(one.drawFrame(&first.buffer));
    // Labels add up across addText calls, so the old one must be cleared before its replacement is
    // added.
    one.clearText();
    one.addText("text=Bob:x=12:y=10");
    Picture second(320, 96);
    ASSERT_TRUE(one.drawFrame(&second.buffer));
    EXPECT_EQ(second.y, ReferenceLabel("Bob", 320, 96, 12, 10));
    EXPECT_NE(second.y, first.y);
    // Two labels make a chain of drawtext filters.
    FFmpegDrawText two;
    two.setEnabled(true);
    two.addText("text=A:x=1:y=1");
    two.addText("text=B:x=1:y=30");
    Picture p(320, 96);
    ASSERT_TRUE(two.drawFrame(&p.buffer));
    // rfind from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(two.description().rfind("[in]drawtext=", 0), 0u);
    EXPECT_NE(two.description().find(",drawtext="), std::string::npos);
}

TEST(Compositor, TwoLabelsThenOneDrawsThatLabelOnce)
{
    // Two participants labelled, then one left: the remaining label is drawn once, as a lone
    // label is, not by each filter of the earlier chain.
    FFmpegDrawText text;
    text.setEnabled(true);
    text.addText("text=Ann:x=12:y=10");
    text.addText("text=Bob:x=12:y=50");
    Picture both(320, 96);
    ASSERT_TRUE(text.drawFrame(&both.buffer));
    text.clearText();
    text.addText("text=Ann:x=12:y=10");
    Picture one(320, 96);
    ASSERT_TRUE(text.drawFrame(&one.buffer));
    // A label drawn twice would blend its translucent box and glyph edges twice, and the planes
    // would differ.
    EXPECT_EQ(one.y, ReferenceLabel("Ann", 320, 96, 12, 10)) << text.description();
}
