#pragma once

#include <string>

#include "BrushEvent.pb.h"
#include "icore/Event.h"

namespace Brush2 {

// Converts whiteboard events to the wire unit (one BrushProto::Event) and back. Values are
// copied unchanged; slide normalisation belongs to the send and receive paths.
class ProtoEventHelper {
public:
    static ProtoEventHelper* getInstance();

    // The message must be fresh: fields are set and lists appended, nothing is cleared.
    void toProtoEvent(Event* event, BrushProto::Event* message, bool withExtension);
    // A new event of the kind the code selects (plain with withExtension false); null for null.
    Event* fromProtoEvent(BrushProto::Event* message, bool withExtension);

    void toEvent(BrushProto::Event* message, Event* event);
    void toToolEvent(BrushProto::Event* message, ToolEvent* event);
    void toMotionEvent(BrushProto::Event* message, MotionEvent* event);
    void toTextEvent(BrushProto::Event* message, TextEvent* event);
    void toShape2dEvent(BrushProto::Event* message, Shape2dEvent* event);
    void toShapeEvent(BrushProto::Event* message, ShapeEvent* event);

    std::string toString(const BrushProto::Event* message);
    std::string toString(Event* event);
};

void brushFrameToPorotFrame(BrushProto::ShapeFrame* target, const ShapeFrame& frame);
ShapeFrame protoFrameToBrushFrame(const BrushProto::ShapeFrame& message);

// Which body a code carries on the wire.
enum class WireKind { None, Tool, Motion, Text, Shape2d, Shape };
WireKind wireKindOf(int code);

}  // namespace Brush2
