/*
 * Copies events between their in-memory classes and protobuf messages, field by field, and
 * serialises messages to bytes. wireKindOf() decides from the event code which extension, if any,
 * holds the body next to the common header fields. Writing goes through toProtoEvent(), header
 * first and body second; reading goes through fromProtoEvent(), which creates the matching class
 * and lets that kind's reader take the header through toEvent() before the body. The helper keeps
 * no state between calls. Writers and readers are paired by hand, so a new field or code range has
 * to be added on both sides.
 */
#include "brush2/event/ProtoEventHelper.h"

#include <google/protobuf/stubs/common.h>

#include "icore/BrushLog.h"

namespace Brush2 {

// The ranges include both ends, and codes in the gaps carry no body: 1998 is Tool, 1999 and 2000
// are None, 2001 is Motion. Both conversion directions switch on this result, so a change here
// alters what is written as well as which class is created on reading.
WireKind wireKindOf(int code)
{
    if ((code >= 1001 && code <= 1998) || (code >= 5001 && code <= 5998)) return WireKind::Tool;
    if (code >= 2001 && code <= 2998) return WireKind::Motion;
    if (code == 7001) return WireKind::Text;
    if (code == 7100 || code == 7101) return WireKind::Shape2d;
    if (code == 8001) return WireKind::Shape;
    return WireKind::None;
}

ProtoEventHelper* ProtoEventHelper::getInstance()
{
    // Built on the first call and kept until the process exits; callers share the pointer and must
    // not delete it.
    static ProtoEventHelper instance;
    return &instance;
}

// Copies one frame and then, by recursion, the whole tree below it. Children are appended, so
// filling the same target twice would double them.
void brushFrameToPorotFrame(BrushProto::ShapeFrame* target, const ShapeFrame& frame)
{
    if (!target) return;
    target->set_startx(frame.getStartX());
    target->set_starty(frame.getStartY());
    target->set_endx(frame.getEndX());
    target->set_endy(frame.getEndY());
    target->set_degree(frame.getDegree());
    target->set_revert(frame.getRevert());
    target->set_visible(frame.getVisible());
    target->set_shapetype(frame.getType());
    target->set_shapeid(frame.getShapeId());
    const BVector<ShapeFrame>& children = frame.getShapes();
    // add_shapes() creates the child inside its parent message, which owns it; the nesting on the
    // wire therefore mirrors the nesting of the frames.
    for (int i = 0; i < children.size(); ++i) brushFrameToPorotFrame(target->add_shapes(), children[i]);
}

// Inverse of brushFrameToPorotFrame(), rebuilding the tree from the leaves up: a child is
// complete, with its own children, before it is added to its parent.
ShapeFrame protoFrameToBrushFrame(const BrushProto::ShapeFrame& message)
{
    ShapeFrame frame;
    frame.setStartX(message.startx());
    frame.setStartY(message.starty());
    frame.setEndX(message.endx());
    frame.setEndY(message.endy());
    frame.setDegree(message.degree());
    frame.setRevert(message.revert());
    // A sender that leaves the field out means a visible frame. Reading visible() alone would give
    // the field's default and lose that difference; an explicit false is still kept, and the
    // writer above sets the field every time.
    frame.setVisible(message.has_visible() ? message.visible() : true);
    frame.setType(message.shapetype());
    frame.setShapeId(message.shapeid().c_str());
    for (const BrushProto::ShapeFrame& child : message.shapes())
        frame.addShape(protoFrameToBrushFrame(child));
    return frame;
}

namespace {

// Has to stay in step with readMarkup(): a field written here but not read there is lost on the
// way back. The integer and the float font size travel as two separate fields, and neither is
// derived from the other.
void writeMarkup(BrushProto::TextMarkup* m, const TextMarkupEvent& k)
{
    m->set_family(k.family);
    m->set_fontsizei(k.fontSizeI);
    m->set_fontsizef(k.fontSizeF);
    m->set_bold(k.bold);
    m->set_italic(k.italic);
    m->set_background(k.background);
    m->set_underline(k.underline);
    m->set_overline(k.overline);
    m->set_strikethrough(k.strikethrough);
    m->set_fontcolor(k.fontColor);
    m->set_backgroundcolor(k.backgroundColor);
    m->set_underlinecolor(k.underlineColor);
    m->set_overlinecolor(k.overlineColor);
    m->set_strikethroughcolor(k.strikethroughColor);
}

TextMarkupEvent readMarkup(const BrushProto::TextMarkup& m)
{
    TextMarkupEvent k;
    k.family = m.family();
    k.fontSizeI = m.fontsizei();
    k.fontSizeF = m.fontsizef();
    k.bold = m.bold();
    k.italic = m.italic();
    k.background = m.background();
    k.underline = m.underline();
    k.overline = m.overline();
    k.strikethrough = m.strikethrough();
    k.fontColor = m.fontcolor();
    k.backgroundColor = m.backgroundcolor();
    k.underlineColor = m.underlinecolor();
    k.overlineColor = m.overlinecolor();
    k.strikethroughColor = m.strikethroughcolor();
    return k;
}

void writeTool(BrushProto::Event* message, const ToolEvent& e)
{
    // MutableExtension() creates the extension if it is absent, so the body counts as present even
    // when its values are all defaults.
    BrushProto::ToolEvent* t = message->MutableExtension(BrushProto::toolEvent);
    t->set_additional(e.getAdditional());
    t->set_additional2(e.getAdditional2());
    t->set_floatdata1(e.getFloatData1());
    t->set_floatdata2(e.getFloatData2());
    t->set_intdata1(e.getIntData1());
    t->set_intdata2(e.getIntData2());
}

void writeMotion(BrushProto::Event* message, const MotionEvent& e)
{
    BrushProto::MotionEvent* m = message->MutableExtension(BrushProto::motionEvent);
    m->set_dt(e.getDt());
    m->set_x(e.getX());
    m->set_y(e.getY());
    m->set_pointid(e.getPointId());
    m->set_pressure(e.getPressure());
    // The two shape lists stay apart on the wire, each in its own repeated field and in its
    // original order.
    for (int i = 0; i < e.getShape().size(); ++i) brushFrameToPorotFrame(m->add_shape(), e.getShape()[i]);
    for (int i = 0; i < e.getShape2().size(); ++i) brushFrameToPorotFrame(m->add_shape2(), e.getShape2()[i]);
}

// The frame is written here field by field instead of through brushFrameToPorotFrame(), so its
// shape type and child frames are not sent. toTextEvent() reads back the same eight frame fields.
void writeText(BrushProto::Event* message, const TextEvent& e)
{
    BrushProto::TextEvent* t = message->MutableExtension(BrushProto::textEvent);
    BrushProto::ShapeFrame* f = t->mutable_shape();
    f->set_shapeid(e.shape.getShapeId());
    f->set_startx(e.shape.getStartX());
    f->set_starty(e.shape.getStartY());
    f->set_endx(e.shape.getEndX());
    f->set_endy(e.shape.getEndY());
    f->set_degree(e.shape.getDegree());
    f->set_revert(e.shape.getRevert());
    f->set_visible(e.shape.getVisible());
    BrushProto::TextData* d = t->mutable_textdata();
    d->set_data(e.textData.data);
    d->set_size(e.textData.size);
    d->set_format(e.textData.format);
    // Styles are appended in list order, each with its start, end and a nested markup of its own.
    for (const TextStyleEvent& s : e.styles) {
        BrushProto::TextStyle* style = t->add_styles();
        style->set_start(s.start);
        style->set_end(s.end);
        writeMarkup(style->mutable_markup(), s.markup);
    }
}

void writeShape2d(BrushProto::Event* message, Shape2dEvent& e)
{
    BrushProto::Shape2dEvent* s = message->MutableExtension(BrushProto::shape2dEvent);
    s->set_background(e.getBackground());
    // A reference to the event's own list, not a copy; the loop only reads from it.
    BVector<Shape2dInfo>& infos = e.getShapes();
    for (int i = 0; i < infos.size(); ++i) {
        const Shape2dInfo& in = infos[i];
        BrushProto::Shape2dInfo* out = s->add_shapes();
        out->set_startx(in.getStartX());
        out->set_starty(in.getStartY());
        out->set_endx(in.getEndX());
        out->set_endy(in.getEndY());
        out->set_name(in.getName());
        out->set_degrees(in.getDegrees());
        out->set_selected(in.getSelected());
        out->set_enablerotate(in.getEnableRotate());
        out->set_userdefined(in.getUserDefined());
        out->set_path(in.getPath());
        out->set_imagealigntype(in.getImageAlignType());
        out->set_basewidth(in.getBaseWidth());
        out->set_baseheight(in.getBaseHeight());
        out->set_url(in.getUrl());
    }
}

}  // namespace

// Fills the header, then the body that the event's code calls for. Both pointers must be valid, as
// neither is checked here.
void ProtoEventHelper::toProtoEvent(Event* event, BrushProto::Event* message, bool withExtension)
{
    message->set_versioncode(event->getVersion());
    message->set_eventtime(event->getEventTime());
    message->set_sceneid(event->getSceneId());
    message->set_eventtype(event->getEventType());
    message->set_contextid(event->getContextId());
    message->set_businessid(event->getBusinessId());
    message->set_sessionid(event->getSessionId());
    message->set_sessiontype(event->getSessionType());
    message->set_serialnumber(event->getSerialNumber());
    // The header is complete at this point, so a caller that asks for no extension still gets the
    // code, times and ids.
    if (!withExtension) return;
    switch (wireKindOf(event->getEventType())) {
        case WireKind::Tool:
            // The code picks the branch but the object's real class decides whether there is a
            // body to write. A plain Event with code 2001 lands in the Motion branch, fails its
            // cast and goes out with the header only. The other branches work the same way.
            if (auto* tool = dynamic_cast<ToolEvent*>(event)) writeTool(message, *tool);
            break;
        case WireKind::Motion:
            if (auto* motion = dynamic_cast<MotionEvent*>(event)) writeMotion(message, *motion);
            break;
        case WireKind::Text:
            if (auto* text = dynamic_cast<TextEvent*>(event)) writeText(message, *text);
            break;
        case WireKind::Shape2d:
            if (auto* s2d = dynamic_cast<Shape2dEvent*>(event)) writeShape2d(message, *s2d);
            break;
        case WireKind::Shape:
            if (auto* shape = dynamic_cast<ShapeEvent*>(event)) {
                BrushProto::ShapeEvent* s = message->MutableExtension(BrushProto::shapeEvent);
                for (int i = 0; i < shape->size(); ++i) brushFrameToPorotFrame(s->add_shapes(), shape->at(i));
            }
            break;
        case WireKind::None:
            break;
    }
}

// The caller owns the returned object and has to delete it; no record of it is kept here. The
// class follows from the message's code alone, not from which extension is present, so code 2001
// without a motion body still gives a MotionEvent, filled with the fields' default values.
Event* ProtoEventHelper::fromProtoEvent(BrushProto::Event* message, bool withExtension)
{
    if (!message) return nullptr;
    if (!withExtension) {
        auto* plain = new Event();
        toEvent(message, plain);
        return plain;
    }
    const auto code = static_cast<EventType>(message->eventtype());
    switch (wireKindOf(code)) {
        case WireKind::Tool: {
            auto* e = new ToolEvent(code, -1, -1, 0, 0, nullptr, nullptr);
            toToolEvent(message, e);
            return e;
        }
        case WireKind::Motion: {
            auto* e = new MotionEvent();
            toMotionEvent(message, e);
            return e;
        }
        case WireKind::Text: {
            auto* e = new TextEvent();
            toTextEvent(message, e);
            return e;
        }
        case WireKind::Shape2d: {
            // Whatever code the constructor is given, toShape2dEvent() then sets the one from the
            // message, so a 7101 message comes out as 7101.
            auto* e = new Shape2dEvent(MASK_LAYER_INFO, false);
            toShape2dEvent(message, e);
            return e;
        }
        case WireKind::Shape: {
            auto* e = new ShapeEvent();
            toShapeEvent(message, e);
            return e;
        }
        case WireKind::None:
            break;
    }
    // Reached for codes without a body, unknown ones included: they are not dropped, but come back
    // as a plain Event with the header filled.
    auto* plain = new Event();
    toEvent(message, plain);
    return plain;
}

// Header part shared by the readers of all kinds. A null on either side leaves the event as it
// was.
void ProtoEventHelper::toEvent(BrushProto::Event* message, Event* event)
{
    if (!message || !event) return;
    event->setEventTime(message->eventtime());
    event->setEventType(static_cast<EventType>(message->eventtype()));
    event->setBusinessId(message->businessid());
    event->setSceneId(message->sceneid());
    event->setContextId(message->contextid().c_str());
    event->setVersion(message->versioncode());
    // These three are taken over only when present, so an absent one leaves the value the event
    // already had. The fields above are set unconditionally and fall back to the protobuf default.
    if (message->has_serialnumber()) event->setSerialNumber(message->serialnumber());
    if (message->has_sessionid()) event->setSessionId(message->sessionid());
    if (message->has_sessiontype())
        event->setSessionType(static_cast<tagSessionType>(message->sessiontype()));
}

// Trusts the caller about the kind: the code is not checked against the Tool ranges. If the
// extension is missing, GetExtension() returns the default instance, and its values overwrite
// those in the event.
void ProtoEventHelper::toToolEvent(BrushProto::Event* message, ToolEvent* event)
{
    if (!message || !event) return;
    toEvent(message, event);
    const BrushProto::ToolEvent& t = message->GetExtension(BrushProto::toolEvent);
    // Both texts are passed as C strings, so they end at the first zero byte.
    event->setAdditional(t.additional().c_str());
    event->setAdditional2(t.additional2().c_str());
    event->setFloatData1(t.floatdata1());
    event->setFloatData2(t.floatdata2());
    event->setIntData1(t.intdata1());
    event->setIntData2(t.intdata2());
}

void ProtoEventHelper::toMotionEvent(BrushProto::Event* message, MotionEvent* event)
{
    if (!message || !event) return;
    toEvent(message, event);
    const BrushProto::MotionEvent& m = message->GetExtension(BrushProto::motionEvent);
    event->setDt(m.dt());
    event->setX(m.x());
    event->setY(m.y());
    event->setPointId(m.pointid());
    event->setPressure(m.pressure());
    // Frames are added to whatever the event already holds, so the event should be newly created;
    // a second call on it would append the lists again.
    for (const BrushProto::ShapeFrame& f : m.shape()) event->addShape(protoFrameToBrushFrame(f));
    for (const BrushProto::ShapeFrame& f : m.shape2()) event->addShape2(protoFrameToBrushFrame(f));
}

void ProtoEventHelper::toTextEvent(BrushProto::Event* message, TextEvent* event)
{
    if (!message || !event) return;
    toEvent(message, event);
    const BrushProto::TextEvent& t = message->GetExtension(BrushProto::textEvent);
    const BrushProto::ShapeFrame& f = t.shape();
    event->shape.setShapeId(f.shapeid().c_str());
    event->shape.setStartX(f.startx());
    event->shape.setStartY(f.starty());
    event->shape.setEndX(f.endx());
    event->shape.setEndY(f.endy());
    event->shape.setDegree(f.degree());
    event->shape.setRevert(f.revert());
    // Same rule as in protoFrameToBrushFrame(): an absent flag means visible.
    event->shape.setVisible(f.has_visible() ? f.visible() : true);
    event->textData.data = t.textdata().data();
    event->textData.size = t.textdata().size();
    event->textData.format = t.textdata().format();
    for (const BrushProto::TextStyle& s : t.styles()) {
        TextStyleEvent style;
        style.start = s.start();
        style.end = s.end();
        style.markup = readMarkup(s.markup());
        event->styles.push_back(style);
    }
}

void ProtoEventHelper::toShape2dEvent(BrushProto::Event* message, Shape2dEvent* event)
{
    if (!message || !event) return;
    toEvent(message, event);
    const BrushProto::Shape2dEvent& s = message->GetExtension(BrushProto::shape2dEvent);
    event->setBackground(s.background());
    for (const BrushProto::Shape2dInfo& in : s.shapes()) {
        Shape2dInfo info(in.startx(), in.starty(), in.endx(), in.endy(), in.name().c_str(), in.path().c_str(),
                         in.degrees(), in.selected(), in.enablerotate(), in.userdefined(),
                         static_cast<tagImageAlignType>(in.imagealigntype()));
        // Base size and URL are not among the constructor arguments above, so they are set before
        // the finished info goes into the event.
        info.setBaseWidth(in.basewidth());
        info.setBaseHeight(in.baseheight());
        info.setUrl(in.url().c_str());
        event->addShape(info);
    }
}

void ProtoEventHelper::toShapeEvent(BrushProto::Event* message, ShapeEvent* event)
{
    if (!message || !event) return;
    toEvent(message, event);
    const BrushProto::ShapeEvent& s = message->GetExtension(BrushProto::shapeEvent);
    for (const BrushProto::ShapeFrame& f : s.shapes()) {
        ShapeFrame frame = protoFrameToBrushFrame(f);
        event->addShape(frame);
    }
}

// Returns binary wire data, which may contain zero bytes, so use the string's size and not a C
// string. An empty result is ambiguous: it comes from a null message, from a failed serialisation
// and also from a message with no field set.
std::string ProtoEventHelper::toString(const BrushProto::Event* message)
{
    if (!message) return {};
    try {
        return message->SerializeAsString();
    } catch (const google::protobuf::FatalException& ex) {
        BrushLog::e("", "ProtoEventHelper::toString SerializeAsString Error : %s:%d\nmessage = %s",
                    ex.filename(), ex.line(), ex.message().c_str());
        // The failure is logged and ends here; callers see only the empty string.
        return {};
    }
}

std::string ProtoEventHelper::toString(Event* event)
{
    if (!event) return {};
    // A new local message for each call meets toProtoEvent()'s need for a fresh one. The body is
    // always included.
    BrushProto::Event message;
    toProtoEvent(event, &message, true);
    return toString(&message);
}

}  // namespace Brush2
