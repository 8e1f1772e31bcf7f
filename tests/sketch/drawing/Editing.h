/*
 * Drives two drawing boards from a test: input goes in as board 1's own local events, and the
 * tests then compare what both boards hold. Each input helper builds one event, hands it to board
 * 1 and drains before returning, so a caller can check results on the next line. The readers fetch
 * page and selection state inside onRender and return copies.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../brush2/TwoBoards.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/SceneCallback.h"
#include "brush2/shape/Shape.h"
#include "brush2/sm/DrawingStates.h"

namespace test {

struct Installed {
    Installed() { Brush2::installDrawingStates(); }
};

// Boards 1 and 2 (1000 x 500) joined by the re-addressing channel: what board 1 does locally
// is replayed on board 2 as a peer's event.
struct Pair {
    explicit Pair(bool join = true) : boards(join, true) {}
    // Must stay declared before boards: members are built in declaration order, so the drawing
    // states are installed before either board exists.
    Installed installed;
    Boards boards;
    Brush2::BrushView& a() { return *boards.a; }
    Brush2::BrushView& b() { return *boards.b; }

    void motion(int code, float x, float y, int pointer = 0)
    {
        Brush2::MotionEvent e(Brush2::EventType(code), x, y, pointer, 0, 0);
        a().sendMotionEvent(&e, -1);
        drain();
    }
    void drag(const std::vector<std::pair<float, float>>& points)
    {
        // Four points send 2001, 2002, 2002, 2003. A single point sends only the press, so a click
        // needs its point given twice.
        for (size_t i = 0; i < points.size(); ++i)
            motion(i == 0 ? 2001 : i + 1 == points.size() ? 2003 : 2002, points[i].first, points[i].second);
    }
    void tool(int code, int i1 = 0, int i2 = 0, float f1 = 0, float f2 = 0, const char* add = "",
              const char* add2 = "", std::function<void(Brush2::BrushResult*)> cb = nullptr,
              Brush2::tagSessionType session = Brush2::SESSION_NONE, int sessionId = 0)
    {
        Brush2::ToolEvent e(Brush2::EventType(code), i1, i2, f1, f2, add, add2);
        if (cb) e.setResultCallback(std::move(cb));
        e.setSessionType(session);
        e.setSessionId(sessionId);
        a().postToolEvent(&e, -1);
        drain();
    }
    void key(int code)
    {
        a().postKeyEvent(Brush2::EventType(code), -1);
        drain();
    }
    // The top-level shapes of the view's current page.
    static std::vector<std::shared_ptr<Brush2::Shape>> shapes(Brush2::BrushView& v)
    {
        std::vector<std::shared_ptr<Brush2::Shape>> out;
        // The copied pointers share ownership, so a shape held by a test outlives its removal from
        // the page, for example by an undo.
        onRender([&] { out = *v.getCurScene()->getShapes(); });
        return out;
    }
    static std::vector<std::string> ids(Brush2::BrushView& v)
    {
        std::vector<std::string> out;
        for (auto& s : shapes(v)) out.push_back(s->getShapeId());
        return out;
    }
    // Local context of board 1, or the context of board 1's user on board 2.
    Brush2::BrushContext* localA() { return a().getCurScene()->getLocalContext(); }
    Brush2::BrushContext* peerOnB() { return b().getCurScene()->getContext("uuid-A"); }
    std::vector<std::shared_ptr<Brush2::Shape>> selected(Brush2::BrushContext* c)
    {
        std::vector<std::shared_ptr<Brush2::Shape>> out;
        onRender([&] {
            // peerOnB() can be null until board 1's first event arrives; the result is then empty.
            if (c) out = c->getSelectionManager()->getSelected();
        });
        return out;
    }
};

}  // namespace test
