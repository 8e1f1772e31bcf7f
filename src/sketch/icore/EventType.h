#pragma once

namespace Brush2 {

// Signed 32-bit code of every whiteboard event, on every layer and on the wire. The code's range
// fixes the kind of event object that carries it and the payload it travels with.
enum EventType : int {
    TOOL_SELECT = 1001,
    TOOL_FREE_LINE = 1002,
    TOOL_STRAIGHT_LINE = 1003,
    TOOL_RECT = 1004,
    TOOL_ELLIPSE = 1005,
    TOOL_CIRCLE = 1006,
    TOOL_FREE_ERASER = 1009,
    TOOL_SVG = 1010,
    TOOL_RESIZE = 1011,
    TOOL_CANVAS_MOVE = 1012,
    TOOL_CANVAS_ZOOM = 1013,
    TOOL_CANVAS_ROTATE = 1014,
    TOOL_UNDO = 1015,
    TOOL_REDO = 1016,
    TOOL_FILL_LINE = 1021,
    TOOL_GET_DATA = 1022,
    TOOL_SET_SHAPE_COLOR = 1024,
    TOOL_SMILE_LINE = 1025,
    TOOL_DAZZLING_LINE = 1026,
    TOOL_PAGE_ADD = 1027,
    TOOL_PAGE_DELETE = 1028,
    TOOL_PAGE_GOTO = 1029,
    TOOL_PAGE_INFO = 1030,
    TOOL_SCREENSHOT = 1032,
    TOOL_GET_PROPERTY = 1033,
    TOOL_SET_COLOR_TABLE = 1034,
    TOOL_SET_SIZE_TABLE = 1035,
    TOOL_CANVAS_ALIGN = 1036,
    TOOL_LASER_ICE_SNOW = 1037,
    TOOL_LASER_RAINBOW = 1038,
    TOOL_LASER_PEACH_BLOSSOM = 1039,
    TOOL_DRAG_RECT = 1040,
    TOOL_SET_SHAPE2D_SHADOW = 1041,
    TOOL_MAGIC_LINE = 1042,
    TOOL_IMAGE = 1043,
    TOOL_IMAGE_REPLACE = 1044,
    TOOL_SET_PARAMS = 1045,
    TOOL_ARC_LINE = 1055,
    TOOL_TEXT = 1056,
    TOOL_DRAG_RECT_CANCEL = 1057,
    TOOL_DELETE = 1058,
    TOOL_UPDATE_SHAPE = 1059,
    TOOL_PAGE_COPY = 1060,
    TOOL_PAGE_MOVE = 1061,
    TOOL_COPY = 1062,
    TOOL_CANVAS_DRAG = 1064,
    TOOL_CANVAS_SET = 1065,

    MOTION_DOWN = 2001,
    MOTION_MOVE = 2002,
    MOTION_UP = 2003,
    MOTION_HOVER = 2004,

    KEY_CLEAR = 3007,
    KEY_CLEAR_BASIC_SHAPE = 3008,
    KEY_CLEAR_SELECTION = 3009,

    SELECT_PRESS_NOTHING = 4001,
    SELECT_PRESS_ANCHOR = 4002,
    SELECT_PRESS_SHAPE = 4003,
    SELECT_RANGE = 4004,

    NET_EVENT_HISTORY_REQUEST = 5001,
    NET_EVENT_OFFLINE = 5002,
    NET_EVENT_HISTORY_BEGIN = 5003,
    NET_EVENT_HISTORY_END = 5004,
    NET_EVENT_ONLINE = 5005,

    LOCAL_SAVE_FILE = 6001,
    LOCAL_OPEN_PROJECT = 6002,
    LOCAL_OPEN_REPLAY = 6003,
    LOCAL_SHOW_FPS = 6014,
    LOCAL_CANVAS_ROTATE_BY = 6015,
    LOCAL_MASK_LAYER_UPDATE = 6016,
    LOCAL_DRAG_SHAPES = 6017,
    LOCAL_DRAG_RECT_CANCEL = 6018,
    LOCAL_TEMP_1 = 6020,
    LOCAL_TEMP_2 = 6021,
    LOCAL_CANVAS_MOVE = 6022,
    LOCAL_CANVAS_ZOOM = 6023,
    LOCAL_CANVAS_ROTATE = 6024,
    LOCAL_IMAGE_REPLACE = 6025,
    LOCAL_INFINITE_SCREEN = 6026,
    LOCAL_SCALE_LIMITS = 6027,
    LOCAL_GESTURE_ENABLE = 6032,
    LOCAL_SHOW_TEXT_SHAPE = 6033,
    LOCAL_MIN_MOVE_DISTANCE = 6034,
    LOCAL_ERASER_HOVER = 6035,
    LOCAL_SAVE_ZIP_SNAPSHOT = 6036,
    LOCAL_OPEN_ZIP_SNAPSHOT = 6037,
    LOCAL_SET_ERASER_ICON = 6038,
    LOCAL_NET_SEND_MOUSEHOVER = 6039,
    LOCAL_SAVE_EVENT_HISTORY = 6040,
    LOCAL_ENABLE_UNDO = 6041,
    LOCAL_IS_SHAPE_INSIDE_THE_VIEW = 6042,
    LOCAL_MOVE_SHAPE_VIEW_PADDING = 6043,
    LOCAL_BACKGROUND_IMAGE = 6044,

    TEXT_UPDATE = 7001,
    MASK_LAYER_INFO = 7100,
    IMAGE_INFO = 7101,

    SHAPE_FRAME_UPDATE = 8001,
};

// The code groups; a code belongs to the first group whose range holds it.
enum class EventGroup {
    None,           // 0
    Tool,           // 1001-1998
    Motion,         // 2001-2998
    Key,            // 3001-3998
    SelectStep,     // 4001-4004
    Net,            // 5001-5998
    Local,          // 6000-6999
    Text,           // 7001
    Shape2d,        // 7100, 7101
    ShapeFrame,     // 8000-8999
    Other,
};

// The in-memory kind a receiver builds from a message of a code.
enum class EventKind { Event, Tool, Motion, Text, Shape2d, Shape };

// The extension of BrushProto::Event that carries a code's payload.
enum class WireExtension { None, ToolEvent, MotionEvent, TextEvent, Shape2dEvent, ShapeEvent };

constexpr EventGroup eventGroupOf(int code) {
    if (code == 0) return EventGroup::None;
    if (code >= 1001 && code <= 1998) return EventGroup::Tool;
    if (code >= 2001 && code <= 2998) return EventGroup::Motion;
    if (code >= 3001 && code <= 3998) return EventGroup::Key;
    if (code >= 4001 && code <= 4004) return EventGroup::SelectStep;
    if (code >= 5001 && code <= 5998) return EventGroup::Net;
    if (code >= 6000 && code <= 6999) return EventGroup::Local;
    if (code == 7001) return EventGroup::Text;
    if (code == 7100 || code == 7101) return EventGroup::Shape2d;
    if (code >= 8000 && code <= 8999) return EventGroup::ShapeFrame;
    return EventGroup::Other;
}

constexpr EventKind receivedKindOf(int code) {
    switch (eventGroupOf(code)) {
        case EventGroup::Tool:
        case EventGroup::Net: return EventKind::Tool;
        case EventGroup::Motion: return EventKind::Motion;
        case EventGroup::Text: return EventKind::Text;
        case EventGroup::Shape2d: return EventKind::Shape2d;
        default: return code == SHAPE_FRAME_UPDATE ? EventKind::Shape : EventKind::Event;
    }
}

// Payload a message of this code carries, given the kind of object it was built from: tool and
// network codes carry a toolEvent only when the object really is a command event.
constexpr WireExtension wireExtensionOf(int code, bool isCommandObject = true) {
    switch (receivedKindOf(code)) {
        case EventKind::Tool: return isCommandObject ? WireExtension::ToolEvent : WireExtension::None;
        case EventKind::Motion: return WireExtension::MotionEvent;
        case EventKind::Text: return WireExtension::TextEvent;
        case EventKind::Shape2d: return WireExtension::Shape2dEvent;
        case EventKind::Shape: return WireExtension::ShapeEvent;
        case EventKind::Event: return WireExtension::None;
    }
    return WireExtension::None;
}

// Local view commands are never kept in the history nor sent.
constexpr bool isLocalCommand(int code) { return eventGroupOf(code) == EventGroup::Local; }

}  // namespace Brush2
