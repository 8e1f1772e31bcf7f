/*
 * Answers two queries, 1022 for the points of the page's lines and 1033 for one pen property. Both
 * handlers unwrap a ToolEvent, ignore other codes and return the state they were given, so a query
 * does not switch the tool. The line text is built once by pageData and can go to two receivers,
 * while a property goes only to the command's own callback.
 */
#include "brush2/sm/states/get/GetStates.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/callback/BrushCallback.h"
#include "brush2/SceneCallback.h"
#include "brush2/shape/LineShape.h"
#include "brush2/shape/StrokeShapes.h"
#include "brush2/sm/states/StateEvents.h"

namespace Brush2 {

// With a view width of 1000, a line through (0.1, 0.2) and (0.3, 0.4) adds one flat array of about
// 100, 200, 300, 400. Without a root shape the answer is still a valid object with an empty "data"
// array.
std::string GetDataState::pageData(BrushContext* context)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    const float w = context->getViewWidth();
    writer.StartObject();
    writer.Key("data");
    writer.StartArray();
    std::shared_ptr<Shape> root = context->getRootShape();
    if (root)
        for (const auto& shape : root->getChildShapes()) {
            auto* line = dynamic_cast<LineShape*>(shape.get());
            // A fill line passes the first cast as well, so the second one has to take it out
            // again.
            if (!line || dynamic_cast<FillLineShape*>(line)) continue;
            writer.StartArray();
            for (const PointF& p : *line->getPoints()) {
                writer.Double(static_cast<double>(p.x * w));
                // The width scales y too, which keeps the proportions of the drawing on a view
                // that is not square.
                writer.Double(static_cast<double>(p.y * w));
            }
            writer.EndArray();
        }
    writer.EndArray();
    writer.EndObject();
    return buffer.GetString();
}

State* GetDataState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    auto* tool = eventOf<ToolEvent>(*this, event);
    if (!context || !tool || tool->getEventType() != 1022) return current;
    Scene* page = context->getScene();
    BrushCallback* pageCallback = page ? page->getCallback() : nullptr;
    // The view's callback is only a fallback for a scene that has none of its own.
    if (!pageCallback && page)
        if (auto* view = dynamic_cast<BrushView*>(page->getBrushView())) pageCallback = view->getCallback();
    // The command's own result callback answers too, so a host without a data callback gets it.
    auto callback = tool->getResultCallback();
    // Without a receiver the walk over all the points is spared.
    if (!callback && !pageCallback) return current;
    const std::string text = pageData(context);
    if (pageCallback) pageCallback->onDataResult(1022, text.c_str());
    if (callback) {
        BrushResult result;
        result.text = text;
        // The result lives on this stack frame, so the receiver must not keep the pointer after
        // the call.
        callback(&result);
    }
    return current;
}

State* GetPropertyState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    auto* tool = eventOf<ToolEvent>(*this, event);
    if (!context || !tool || tool->getEventType() != 1033) return current;
    auto callback = tool->getResultCallback();
    const int code = tool->getIntData1();
    // Codes 1001 to 9998 get an answer even if the switch does not know them: 1007 ends in the
    // default case and the callback receives an untouched result. Code 9999 is logged and the
    // callback is not called.
    if (!callback || code < 1001 || code >= 9999) {
        BrushLog::w(NAME, "GetPropertyState::triggerEvent no answer for code %d", code);
        return current;
    }
    BrushResult result;
    BrushProperty* p = context->getProperty();
    auto width = [&](const HandleValue<float>& v) {
        result.intData1 = v.handle;
        result.floatData1 = v.value;
    };
    auto colour = [&](const HandleValue<unsigned>& v) {
        result.intData1 = v.handle;
        result.floatData1 = static_cast<float>(v.value);
    };
    // A context without properties also leads to an untouched result, so the asker is not left
    // waiting.
    if (p) switch (code) {
            case 1001: width(p->normalWidth); break;
            case 1002:
            case 1003: width(p->magicWidth); break;
            case 1004: width(p->smileWidth); break;
            case 1005: width(p->smileGap); break;
            case 1006: width(p->eraserWidth); break;
            case 2001: colour(p->normalColor); break;
            case 2002: colour(p->magicFgColor); break;
            case 2003: colour(p->magicBgColor); break;
            case 2004: colour(p->magicParticleColor); break;
            default: break;
        }
    callback(&result);
    return current;
}

}  // namespace Brush2
