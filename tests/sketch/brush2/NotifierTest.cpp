/*
 * Checks how the notifier passes state on to a host, and in what order a view reports its full
 * property set. A recording callback turns each notification it gets into one line of text, so a
 * run can be compared with a list of expected lines. The first test drives the notifier directly
 * with a fixed series of calls and changes the stored event context between runs. The second fills
 * one participant's properties with distinct numbers and lets a real view report them through the
 * same recorder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TwoBoards.h"
#include "brush2/BrushView.h"
#include "brush2/callback/BrushStateNotifyBiz.h"
#include "brush2/property/BrushProperty.h"

using namespace Brush2;
using namespace test;

namespace {

// Every notification as one line: what, the context id the host got ("-" for none), the source.
class Lines : public BrushEventCallback {
public:
    void onStateChanged(const char* id, EventType, int, int, float, float, tagEventSource s) override
    {
        add("state", id, s);
    }
    void onColorChanged(const char* id, PROPERTY_NAME name, int handle, int color, tagEventSource s) override
    {
        add(fmt("C%d:%d:%d", name, handle, color), id, s);
    }
    void onWidthChanged(const char* id, PROPERTY_NAME name, int handle, float w, tagEventSource s) override
    {
        // The width is rounded, not truncated: a value such as 3/1600 scaled back up in floating
        // point may land just under 3, and a plain cast would print 2.
        add(fmt("W%d:%d:%d", name, handle, int(w + 0.5f)), id, s);
    }
    void onUndoRedoChanged(const char* id, bool, bool, tagEventSource s) override { add("undo", id, s); }
    void onClearChanged(const char* id, bool, tagEventSource s) override { add("clear", id, s); }
    void onEraserChanged(const char* id, bool, tagEventSource s) override { add("eraser", id, s); }
    void onUnGroupChanged(const char* id, bool, bool, tagEventSource s) override { add("group", id, s); }
    void onToolEventChanged(ToolEvent* e, tagEventSource s) override
    {
        add(fmt("tool%d", e->getEventType()), nullptr, s);
    }
    void onMotionEventChanged(MotionEvent*, EventType, tagEventSource s) override { add("motion", nullptr, s); }
    void onPageChanged(const char* id, int no, int count, tagEventSource s) override
    {
        add(fmt("page%d/%d", no, count), id, s);
    }
    void onCanvasChanged(const char* id, float, bool, tagEventSource s) override { add("zoom", id, s); }
    void onCanvasMoved(const char* id, float, float, float, float, bool, tagEventSource s) override
    {
        add("move", id, s);
    }
    // This callback carries neither id nor source, so the line gets fixed fillers and reads "sync
    // - 0".
    void onSyncHistoryState(tagSyncHistoryType) override { add("sync", nullptr, 0); }
    void onRecvNetData() override { add("recv", nullptr, 0); }

    // Passes three ints whatever the format uses; printf ignores surplus arguments, so "tool%d"
    // needs only the first.
    static std::string fmt(const char* f, int a, int b = 0, int c = 0)
    {
        char out[64];
        std::snprintf(out, sizeof out, f, a, b, c);
        return out;
    }
    void add(const std::string& what, const char* id, int source)
    {
        char out[128];
        std::snprintf(out, sizeof out, "%s %s %d", what.c_str(), id ? id : "-", source);
        lines.emplace_back(out);
    }
    std::vector<std::string> lines;
};

// Raises every notification once, as a page would while handling one event.
void raiseAll(BrushStateNotifyBiz& n)
{
    // Two tool events of different types, because a restore silences 1002 but lets 1010 through.
    ToolEvent pen(EventType(1002), 0, 0, 0, 0, nullptr, nullptr);
    ToolEvent image(EventType(1010), 0, 0, 0, 0, nullptr, nullptr);
    MotionEvent move(MOTION_MOVE, 1, 1, 1, 0, 0);
    n.onStateChanged("peer", EventType(1002), 0, 0, 0, 0, EVENT_SOURCE_NET);
    n.onColorChanged("me", STROKE_WIDTH, 1, 2, EVENT_SOURCE_NET);
    // A null id must reach the host as null, which prints as "-", and the source given stays as it
    // is.
    n.onWidthChanged(nullptr, STROKE_WIDTH, 1, 2, EVENT_SOURCE_NET);
    n.onToolEventChanged("peer", &pen, EVENT_SOURCE_NET);
    n.onToolEventChanged("peer", &image, EVENT_SOURCE_NET);
    n.onMotionEventChanged("me", &move, EventType(1002), EVENT_SOURCE_NET);
    // From here on most calls pass no id, so the one the host sees comes from the context stored
    // by resetEvent; onCanvasMoved brings its own id but still takes the stored source.
    n.onPageChanged(2, 3, EVENT_SOURCE_NET);
    n.onCanvasChanged(1.5f, false);
    n.onCanvasMoved("other", 1, 2, 3, 4, false);
    n.onUndoRedoChanged(true, false);
    n.onClearChanged(true);
    n.onEraserChanged(true);
    n.onUnGroupChanged(true, false);
    n.onSyncHistoryState(SYNC_HISTORY_BEGIN);
    n.onRecvNetData();
}

}  // namespace

// Which notifications a replay or an opening silences, which context id the host is given and
// which source: the local participant's own id always reads as local.
TEST(Notifier, SuppressionAndSourceRules)
{
    BrushStateNotifyBiz n;
    n.init(true, "me");
    raiseAll(n);  // no callback: nothing happens
    Lines seen;
    n.setBrushEventCallback(&seen);
    // Before any event the stored context is the local one.
    n.onUndoRedoChanged(true, true);
    EXPECT_EQ(seen.lines, std::vector<std::string>{"undo me 1"});

    // Emptied before each pass, so a list holds the lines of that pass alone.
    seen.lines.clear();
    n.resetEvent(EVENT_SOURCE_NET, "peer", false);
    raiseAll(n);
    // The colour call was raised with the net source, 2, yet reads 1 because its id is the local
    // "me"; the same holds for the motion event, whose callback has no id to show. The extra
    // parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(seen.lines, (std::vector<std::string>{
                              "state peer 2", "C1001:1:2 me 1", "W1001:1:2 - 2", "tool1002 - 2", "tool1010 - 2",
                              "motion - 1", "page2/3 peer 2", "zoom peer 2", "move other 2", "undo peer 2",
                              "clear peer 2", "eraser peer 2", "group peer 2", "sync - 0", "recv - 0"}));

    seen.lines.clear();
    n.resetEvent(EVENT_SOURCE_RESTORE, "me", true);
    raiseAll(n);
    // Of the fifteen lines six remain. The state line keeps the "peer" it was called with, while
    // the page line takes the stored "me" and so turns from source 2 to 1.
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"state peer 2", "C1001:1:2 me 1", "W1001:1:2 - 2",
                                                    "tool1010 - 2", "page2/3 me 1", "sync - 0"}));
}

// After an opening the host is told the page, then each participant's pen and text values in a
// fixed order, then each participant's tool.
TEST(Notifier, FullPropertyReportOrder)
{
    Boards boards(false);
    BrushView& v = *boards.a;
    Lines seen;
    // A failed ASSERT in here leaves only the lambda; the recorder then stays empty and the size
    // check further down ends the test.
    onRender([&] {
        BrushProperty* p = v.getContextProperty("uuid-A");
        ASSERT_NE(p, nullptr);
        // Distinct values, so each report names the field it came from.
        HandleValue<float>* widths[] = {&p->normalWidth,    &p->dazzlingWidth,  &p->smileWidth,     &p->eraserWidth,
                                        &p->magicWidth,     &p->svgWidth,       &p->dottleWidth,    &p->straightLineWidth,
                                        &p->artPenWidth,    &p->artCrayonWidth, &p->artMarkerWidth, &p->artC2H4Width};
        // Widths are stored as fractions and reported multiplied by 1600: dazzlingWidth, at index
        // 1, holds 2/1600 and comes out as "W1007:-1:2", where -1 is the handle.
        for (int i = 0; i < 12; ++i) *widths[i] = {-1, float(i + 1) / 1600};
        HandleValue<unsigned>* colours[] = {&p->normalColor,   &p->magicFgColor,   &p->svgColor,
                                            &p->dottleColor,   &p->straightLineColor, &p->artPenColor,
                                            &p->artCrayonColor, &p->artMarkerColor, &p->artC2H4Color};
        for (int i = 0; i < 9; ++i) *colours[i] = {-1, unsigned(100 + i)};
        p->fontColor = 200, p->backgroundColor = 201, p->underlineColor = 202;
        p->fontSizeF = 13.0f / 1600;
        v.setBrushEventCallback(&seen);
        v.callbackAllProperty();
        // The recorder is declared after the boards and so destroyed before them; unhooking it
        // keeps a closing board from calling a dead object.
        v.setBrushEventCallback(nullptr);
    });
    std::vector<std::string> expected = {"page1/1 uuid-A 1"};
    // A pen's colour follows its width directly. The dazzling, smile and eraser widths, 2 to 4,
    // have no colour line, and the text values close the list.
    for (const char* r : {"W1001:-1:1", "C2001:-1:100", "W1007:-1:2", "W1004:-1:3", "W1006:-1:4", "W1003:-1:5",
                          "C2002:-1:101", "W1012:-1:6", "C2009:-1:102", "W1013:-1:7", "C2010:-1:103", "W1014:-1:8",
                          "C2011:-1:104", "W1011:-1:9", "C2008:-1:105", "W1009:-1:10", "C2006:-1:106",
                          "W1010:-1:11", "C2007:-1:107", "W1008:-1:12", "C2005:-1:108", "C4001:-1:200",
                          "C4002:-1:201", "C4003:-1:202", "W4004:-1:13"})
        expected.push_back(std::string(r).append(" uuid-A 1"));
    // Must stop the test when lines are lacking, since the range built next would run past the
    // end.
    ASSERT_GE(seen.lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(seen.lines.begin(), seen.lines.begin() + long(expected.size())), expected);
    // Then the tools, each with the restore source unless it is the local participant's.
    for (size_t i = expected.size(); i < seen.lines.size(); ++i) EXPECT_EQ(seen.lines[i].rfind("tool", 0), 0u);
}
