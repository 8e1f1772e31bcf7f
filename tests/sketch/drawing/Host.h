/*
 * Turns four of the view's callbacks into plain vectors that a test can compare after the fact,
 * and swallows the rest. A report is appended in the order the view makes it, so a vector shows
 * both what was told and how often. Nothing here empties the vectors, so a test that wants a fresh
 * start uses a new object.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "brush2/callback/BrushEventCallback.h"

namespace test {

// The host's side of the whiteboard callbacks: keeps the undo/redo and tool reports.
class HostEvents : public Brush2::BrushEventCallback {
public:
    struct ToolReport {
        // A string of its own, because the callback hands over a bare pointer and the report is
        // read long after that call has returned.
        std::string contextId;
        int code;
        int source;
    };
    struct ColourReport {
        std::string contextId;
        unsigned colour;
        int source;
    };
    // First is whether undo is possible, second whether redo is; {false, true} is the state after
    // undoing the sole step.
    std::vector<std::pair<bool, bool>> undoRedo;
    std::vector<ToolReport> tools;
    std::vector<ColourReport> colours;

    void onStateChanged(const char* id, Brush2::EventType code, int, int, float, float,
                        Brush2::tagEventSource source) override
    {
        tools.push_back({id, code, source});
    }
    void onColorChanged(const char* id, Brush2::PROPERTY_NAME, int, int colour, Brush2::tagEventSource source) override
    {
        // The colour arrives as a signed int; the cast keeps its bits, so -1 is stored as
        // 0xFFFFFFFF.
        colours.push_back({id, static_cast<unsigned>(colour), source});
    }
    void onWidthChanged(const char*, Brush2::PROPERTY_NAME, int, float, Brush2::tagEventSource) override {}
    void onUndoRedoChanged(const char*, bool undo, bool redo, Brush2::tagEventSource) override
    {
        undoRedo.emplace_back(undo, redo);
    }
    void onClearChanged(const char*, bool, Brush2::tagEventSource) override {}
    void onEraserChanged(const char*, bool, Brush2::tagEventSource) override {}
    void onUnGroupChanged(const char*, bool, bool, Brush2::tagEventSource) override {}
    void onToolEventChanged(Brush2::ToolEvent*, Brush2::tagEventSource) override {}
    void onMotionEventChanged(Brush2::MotionEvent*, Brush2::EventType, Brush2::tagEventSource) override {}
    void onPageChanged(const char*, int, int, Brush2::tagEventSource) override {}
    void onCanvasChanged(const char*, float, bool, Brush2::tagEventSource) override {}
    void onCanvasMoved(const char*, float, float, float, float, bool, Brush2::tagEventSource) override {}
    void onSyncHistoryState(Brush2::tagSyncHistoryType) override {}
    void onRecvNetData() override {}
};

}  // namespace test
