/*
 * Keeps a text and its style runs in m_textMarker, has them measured by the graphics world and
 * fits the box to the result. Font sizes and padding are stored as fractions of the view width and
 * multiplied up only on copies, so the stored values do not depend on one view. Edits from the
 * host's editor come in through TextEditTarget::apply and platformUpdateText, which convert from
 * view units, and end in updateText, which stores, lays out, redraws and sends local edits to
 * peers. While the editor is shown the shape itself is hidden, until hideEditView brings it back.
 */
#include "brush2/shape/TextShape.h"

#include <cmath>
#include <limits>
#include <string>

#include "BrushShape.pb.h"
#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/SceneManager.h"
#include "brush2/callback/BrushShapeCallback.h"
#include "brush2/operation/editing/DeleteShapeOperation.h"
#include "common/StringUtils.h"
#include "graphics/engine/gfx/World.h"
#include "icore/BrushLog.h"

namespace Brush2 {

namespace {

std::u16string textOf(const gfx::B16String& s)
{
    // A text with null data becomes an empty string. The size counts UTF-16 units, so a character
    // outside the basic plane counts as two.
    if (!s.data()) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(s.data()), static_cast<size_t>(s.size()));
}

void setText(gfx::B16String& out, const std::u16string& text)
{
    out.setData(reinterpret_cast<const short*>(text.data()), static_cast<int>(text.size()));
}

}  // namespace

TextShape::TextShape(BrushContext* context) : Shape2D(context)
{
    m_shapeType = SHAPE_TEXT;
    m_metaType = 3;
    if (BrushGlobalProperty* global = context ? context->getGlobalProperty() : nullptr)
        m_textPadding = global->textPadding;
    // Even without text the shape holds one run, so the updateAll methods have a markup to change
    // before the first text arrives.
    gfx::TextStyleField run;
    run.start = -1;
    run.end = -1;
    run.markup = defaultMarkup();
    m_textMarker.styles.push_back(run);
}

// The text component and the editor are freed by the shape that holds them, so they are not
// copied; the copy creates its own component when it needs one.
TextShape::TextShape(const TextShape& other, BrushContext* context, bool flag)
    : Shape2D(other, context, flag),
      m_textMarker(other.m_textMarker),
      m_textPadding(other.m_textPadding),
      m_isMouseUp(other.m_isMouseUp),
      m_isPressAnchorScale(other.m_isPressAnchorScale),
      m_shapeWidth(other.m_shapeWidth),
      m_wordWarp(other.m_wordWarp)
{
}

std::shared_ptr<Shape> TextShape::clone(BrushContext* context, bool flag)
{
    return std::make_shared<TextShape>(*this, context, flag);
}

gfx::Markup TextShape::defaultMarkup() const
{
    gfx::Markup m;
    if (BrushProperty* p = m_context ? m_context->getProperty() : nullptr) {
        m.family = gfx::BString(p->family.c_str());
        m.fontSizeF = p->fontSizeF;
        m.bold = p->bold;
        m.italic = p->italic;
        m.background = p->background;
        m.underline = p->underline;
        m.overline = p->overline;
        m.strikethrough = p->strikethrough;
        m.fontColor = p->fontColor;
        m.backgroundColor = p->backgroundColor;
        m.underlineColor = p->underlineColor;
        m.overlineColor = p->overlineColor;
        m.strikethroughColor = p->strikethroughColor;
    }
    return m;
}

void TextShape::init(Point p)
{
    moveAnchorTo(ANCHOR_BOTTOM_RIGHT, Point(p.x + m_unitExtent, p.y + m_unitExtent));
    moveAnchorTo(ANCHOR_TOP_LEFT, p);
}

void TextShape::setWordWarp(bool on)
{
    // The two change together, because deserialize derives the flag from the recorded kind.
    m_wordWarp = on;
    m_metaType = on ? 3 : 1;
}

int TextShape::getSceneId()
{
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    return scene ? scene->getSceneId() : 0;
}

int TextShape::getBusinessId()
{
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    auto* view = scene ? dynamic_cast<BrushView*>(scene->getSceneCallback()) : nullptr;
    return view ? view->getBusinessId() : 0;
}

void TextShape::getRect(float& x, float& y, float& w, float& h)
{
    Point a, b;
    getBounds(&a, &b);
    float ax = a.x, ay = a.y, bx = b.x, by = b.y;
    toView(a, ax, ay);
    toView(b, bx, by);
    // The corners may be swapped when the box is flipped: view x values of 300 and 100 give x =
    // 100 and a width of 200.
    x = std::fmin(ax, bx);
    y = std::fmin(ay, by);
    w = std::fabs(bx - ax);
    h = std::fabs(by - ay);
}

float TextShape::getCanvasScale() const
{
    BrushCanvas* c = canvas();
    if (!c) return 1;
    BrushGlobalProperty* global = globalProperty();
    // The zoom is taken relative to the zoom at creation: made at 2 and shown at 3, the text is
    // scaled by 1.5. With widthRelativeToCreateScale off, or a creation scale of 0, the divisor is
    // 1 and the canvas zoom counts in full.
    const float s =
        (!global || global->widthRelativeToCreateScale) && m_createCanvasScaleX != 0 ? m_createCanvasScaleX : 1.0f;
    return c->getScaleX() / s;
}

float TextShape::getViewTextPadding() const
{
    BrushCanvas* c = canvas();
    const float viewWidth = c ? c->getViewWidth() : 0;
    // A padding of 0.01 in a view 1000 wide at scale 1.5 gives 15 view units.
    return m_textPadding * viewWidth * getCanvasScale();
}

// Returns a copy with sizes multiplied up, by a fixed 1600 for notifications (0.02 becomes 32) and
// by the view width for layout. The scale is passed beside the sizes and not multiplied into them,
// which autoLayer relies on when it divides and multiplies by it.
gfx::TextMarker TextShape::getTextMarker(bool forNotification) const
{
    gfx::TextMarker out = m_textMarker;
    out.scale = getCanvasScale();
    out.padding = getViewTextPadding();
    BrushCanvas* c = canvas();
    const float viewWidth = c ? c->getViewWidth() : 0;
    for (int i = 0; i < out.styles.size(); ++i) {
        float& size = out.styles[static_cast<unsigned>(i)].markup.fontSizeF;
        // A peer's size may lie past the int range: saturated, it stays the largest size, not garbage.
        size = forNotification ? 1600 * size : static_cast<float>(gfx::saturateCoordinate(size * viewWidth + 0.5f));
    }
    return out;
}

TextShape::~TextShape()
{
    delete m_textComp;
    m_textComp = nullptr;
    // An editor still shown would keep a pointer to this shape: hand it back unsaved.
    releaseEditView(false);
}

void TextShape::releaseEditView(bool save)
{
    // The pointer is cleared at the end, so the destructor finds nothing to do after hideEditView
    // has run.
    if (!m_richEditView) return;
    if (RichEditViewBuilder* builder = editViewBuilder()) {
        // The editor has to be told to hide before the builder takes it back, since the wrapper
        // must not be used after that.
        m_richEditView->onHide(save);
        builder->free(m_richEditView);
    } else {
        // Unbound from its window, whose editors may be gone with it: only our wrapper goes.
        delete m_richEditView;
    }
    m_richEditView = nullptr;
}

RichEditViewBuilder* TextShape::editViewBuilder() const
{
    Scene* scene = m_context ? m_context->getScene() : nullptr;
    SceneCallback* callback = scene ? scene->getSceneCallback() : nullptr;
    return callback ? callback->getRichEditViewBuilder() : nullptr;
}

void TextShape::showEditView(const char* contextId)
{
    // Raised before the shape hides, because serialize and netSendTextData report a hidden shape
    // as visible only while this flag is up.
    m_editViewShown = true;
    setVisible(false);
    if (getIsCreating()) onShapeChanged(5, true, contextId);
    onShapeChanged(6, true, contextId);
    RichEditViewBuilder* builder = editViewBuilder();
    if (!builder) return;
    // An editor still held from an earlier call is shown again instead of a second one being
    // fetched.
    if (!m_richEditView) m_richEditView = builder->getRichEdit(getWordWarp());
    if (m_richEditView) m_richEditView->onShow(this, getMinWidth());
}

void TextShape::updateEditView()
{
    // The builder is only tested here, as a sign that the shape is still bound to a window whose
    // editor can be updated.
    if (m_editViewShown && m_richEditView && editViewBuilder()) m_richEditView->onUpdate(this, getMinWidth());
}

void TextShape::hideEditView(bool save, const char* contextId)
{
    // Lowered first, so an empty text arriving from here on is no longer replaced by a space in
    // platformUpdateText and can lead updateText to delete the shape.
    m_editViewShown = false;
    setVisible(true);
    onShapeChanged(4, true, contextId);
    releaseEditView(save);
}

// Changes the stored runs in place and redraws, without laying the box out again; a new font size
// has to refit the box and so takes its own path.
template <class F>
void TextShape::forEachRun(F change)
{
    for (int i = 0; i < m_textMarker.styles.size(); ++i) change(m_textMarker.styles[static_cast<unsigned>(i)].markup);
    Shape2D::rebuild();
}

void TextShape::updateAllFontSize(float size)
{
    for (int i = 0; i < m_textMarker.styles.size(); ++i) m_textMarker.styles[static_cast<unsigned>(i)].markup.fontSizeF = size;
    // Passing false keeps m_shapeWidth, so the new size is laid out within the width chosen
    // earlier. The anchors come last because the layout moves the box.
    autoLayer(false);
    Shape2D::rebuild();
    updateAnchors();
}

void TextShape::updateAllFontColor(int colour)
{
    forEachRun([colour](gfx::Markup& m) {
        m.fontColor = colour;
        // The line colours follow even where a line is switched off, so one switched on later
        // already matches.
        m.underlineColor = colour;
        m.overlineColor = colour;
        m.strikethroughColor = colour;
    });
}

void TextShape::updateAllFontBold(bool on)
{
    forEachRun([on](gfx::Markup& m) { m.bold = on; });
}

void TextShape::updateAllFontItalic(bool on)
{
    forEachRun([on](gfx::Markup& m) { m.italic = on; });
}

void TextShape::updateAllFontUnderline(bool on)
{
    forEachRun([on](gfx::Markup& m) {
        m.underline = on;
        // Taken from each run's own font colour, so runs of different colours keep matching
        // underlines.
        m.underlineColor = m.fontColor;
    });
}

void TextShape::platformUpdateText(float x, float y, float w, float h, gfx::TextMarker marker)
{
    // updateText deletes a shape whose text is empty, so a space stands in while the editor is
    // still open on it.
    if (m_editViewShown && marker.text.size() == 0) setText(marker.text, u" ");
    BrushCanvas* c = canvas();
    // The editor gives sizes in view units, and the division makes them fractions again: 32 in a
    // view 1600 wide is stored as 0.02.
    const float viewWidth = c ? c->getViewWidth() : 0;
    // A view not laid out yet has no width to divide by: the sizes stay as given.
    if (viewWidth > 0)
        for (int i = 0; i < marker.styles.size(); ++i)
            marker.styles[static_cast<unsigned>(i)].markup.fontSizeF /= viewWidth;
    // Without a canvas the corners are passed on in view units as they came.
    Point lt(x, y), rb(x + w, y + h);
    if (c) {
        c->viewToCanvas(x, y, &lt.x, &lt.y);
        c->viewToCanvas(x + w, y + h, &rb.x, &rb.y);
    }
    updateText(lt, rb, marker, true);
}

// With local set, the box is moved through the anchors and the result is sent to peers. Otherwise
// the bounds are set directly and nothing is sent, so a peer's edit does not echo back.
void TextShape::updateText(Point lt, Point rb, gfx::TextMarker marker, bool local)
{
    m_textMarker = marker;
    if (m_textMarker.text.size() > 0 && m_textMarker.styles.size() == 0) {
        gfx::TextStyleField run;
        // The fallback run covers the whole text, counted from 1: a text of 5 units gets 1 to 5.
        run.start = 1;
        run.end = m_textMarker.text.size();
        run.markup = defaultMarkup();
        m_textMarker.styles.push_back(run);
        BrushLog::e("", "TextShape::platformUpdateText error : styles.size() == 0, use default text style");
    }
    m_textMarker.scale = getCanvasScale();
    // Down during the update so that autoLayer leaves out its vertical shift and the top edge
    // stays where the edit put it; raised again once the box is final.
    m_isPressAnchorScale = false;
    if (local) {
        // Has to come before the anchors move, because afterModify compares the new box with
        // m_savedMatrix and may roll back to the state before the change.
        beforeModify(ANCHOR_BOTTOM_RIGHT);
        moveAnchorTo(ANCHOR_TOP_LEFT, lt);
        moveAnchorTo(ANCHOR_BOTTOM_RIGHT, rb);
        afterModify(ANCHOR_BOTTOM_RIGHT, true);
    } else {
        setBounds(lt, rb);
        autoLayer(true);
    }
    updateAnchors();
    Shape2D::rebuild();
    m_isPressAnchorScale = true;
    const bool empty = isEmpty();
    // Sent after the layout, so peers receive the fitted box and not the one the editor asked for.
    if (local) netSendTextData(empty);
    if (!empty || !m_context) return;
    // An emptied text deletes itself; peers delete theirs on the revert just sent.
    Scene* page = m_context->getScene();
    // The lookup gives the shared pointer the operation needs; a shape the page does not hold gets
    // no delete operation.
    std::shared_ptr<Shape> self = page ? page->findShape(m_shapeId) : nullptr;
    if (self) m_context->pushOperation(std::make_shared<DeleteShapeOperation>(m_context, self, false));
}

void TextShape::netSendTextData(bool revert)
{
    Scene* page = m_context ? m_context->getScene() : nullptr;
    BrushContext* local = page && page->getBrushView() ? page->getLocalContext() : nullptr;
    BrushCanvas* c = canvas();
    if (!local || !c) return;
    const float w = c->getCanvasWidth(), h = c->getCanvasHeight();
    // The box is sent as fractions of the canvas, so a canvas without a size has nothing to divide
    // by. The negated test also stops NaN.
    if (!(w > 0) || !(h > 0)) return;
    TextEvent e{EventType(TEXT_UPDATE)};
    // An empty text sends no data and no runs, only the box and the flags.
    if (!isEmpty()) {
        const std::u16string text = textOf(m_textMarker.text);
        e.textData.data = StringUtils::to_utf8_replacing(text);
        // The data is UTF-8 but the size counts UTF-16 units: "né" goes out as 3 bytes with a size
        // of 2.
        e.textData.size = static_cast<int>(text.size());
        for (int i = 0; i < m_textMarker.styles.size(); ++i) {
            const gfx::TextStyleField& run = m_textMarker.styles[static_cast<unsigned>(i)];
            const gfx::Markup& m = run.markup;
            TextStyleEvent style;
            style.start = run.start;
            style.end = run.end;
            // A null family must not reach std::string, which cannot be built from a null pointer.
            style.markup.family = m.family.c_str() ? m.family.c_str() : "";
            style.markup.fontSizeF = m.fontSizeF;
            // The same size in canvas units, beside the fraction in fontSizeF: 0.02 on a canvas
            // 1000 wide gives 20.
            style.markup.fontSizeI = gfx::saturateCoordinate(m.fontSizeF * w);
            style.markup.bold = m.bold;
            style.markup.italic = m.italic;
            style.markup.background = m.background;
            style.markup.underline = m.underline;
            style.markup.overline = m.overline;
            style.markup.strikethrough = m.strikethrough;
            style.markup.fontColor = m.fontColor;
            style.markup.backgroundColor = m.backgroundColor;
            style.markup.underlineColor = m.underlineColor;
            style.markup.overlineColor = m.overlineColor;
            style.markup.strikethroughColor = m.strikethroughColor;
            e.styles.push_back(style);
        }
    }
    Point a, b;
    getBounds(&a, &b);
    e.shape.setShapeId(m_shapeId.c_str());
    // An x of 540 on a canvas 1080 wide is sent as 0.5, which a peer can multiply by its own
    // width.
    e.shape.setStartX(a.x / w);
    e.shape.setStartY(a.y / h);
    e.shape.setEndX(b.x / w);
    e.shape.setEndY(b.y / h);
    e.shape.setDegree(getRotate());
    e.shape.setVisible(getVisible() || m_editViewShown);
    e.shape.setRevert(revert);
    // Time, business, page and the local user's context id are filled in on the way out.
    local->sendEvent(&e);
}

// A world that is not bound counts as none, so callers need only one null test before they
// measure.
gfx::IWorld* TextShape::boundWorld() const
{
    effects::IBrushGraphicsBuilder* b = builder();
    gfx::IWorld* world = b ? b->getWorld() : nullptr;
    return world && world->isBind() ? world : nullptr;
}

TextLineLayoutDesc TextShape::layoutDesc(float maxWidth)
{
    TextLineLayoutDesc desc;
    // Without word wrap the limit is the largest float, so the width of the box does not break
    // lines.
    desc.maxWidth = m_wordWarp ? maxWidth : std::numeric_limits<float>::max();
    desc.lineCount = kLineCapacity;
    // The descriptions all use this shape's one line buffer, so a new measurement may replace the
    // lines of an earlier one.
    desc.lines = m_lineLayouts;
    return desc;
}

// Creates the component on first use and returns null when there is no builder. Order and layer
// are set only at creation.
effects::IGraphicsText* TextShape::getTextComp(bool create)
{
    if (m_textComp || !create) return m_textComp;
    effects::IBrushGraphicsBuilder* b = builder();
    m_textComp = b ? b->newGraphicsText() : nullptr;
    if (m_textComp) {
        m_textComp->setZOrder(m_zIndex);
        m_textComp->setLayer(m_layerType);
    }
    return m_textComp;
}

void TextShape::destory()
{
    Shape2D::destory();
    // The component goes but the editor stays, because showEditView hides the shape through here
    // just before it shows the editor. The next draw creates a new component.
    delete m_textComp;
    m_textComp = nullptr;
}

void TextShape::rebuild()
{
    // Hiding has destroyed the drawn parts, and a rebuild must not bring them back.
    if (!m_visible) return;
    Shape2D::rebuild();
    if (m_textComp) m_textComp->setVisible(true);
    m_textMarker.scale = getCanvasScale();
}

void TextShape::setVisible(bool visible)
{
    // The base call comes first because rebuild returns early while m_visible is still false.
    Shape2D::setVisible(visible);
    if (visible)
        rebuild();
    else
        destory();
}

// Fits the box to the measured text, keeping corner a in place. True tells afterModify to undo the
// change: with word wrap on, the box was flipped, too narrow or overflowed by its text. False also
// covers an empty text or a missing world, where the box stays as it is.
bool TextShape::autoLayer(bool updateWidth)
{
    const float pad = getViewTextPadding();
    Point a, b;
    getBounds(&a, &b);
    Point tl = a, br = b;
    toView(a, tl.x, tl.y);
    toView(b, br.x, br.y);
    const bool flipped = tl.x >= br.x;
    const float inner = std::fabs(br.x - tl.x) - 2 * pad;
    // With a padding of 15, a box 50 wide leaves 20 inside, less than the 30 the two paddings
    // take, and counts as too narrow.
    const bool tooNarrow = 2 * pad > inner;
    if (updateWidth) m_shapeWidth = inner;
    // The text gets the smaller of the present and the remembered width, but at least two
    // paddings: 200 inside with 150 remembered gives 150.
    const float avail = std::fmax(std::fmin(inner, m_shapeWidth), 2 * pad);
    gfx::TextMarker marker = getTextMarker(false);
    gfx::IWorld* world = boundWorld();
    if (!world || marker.text.size() == 0) return false;
    const float scale = marker.scale != 0 ? marker.scale : 1;
    // The marker's sizes are unscaled, so the limit is divided by the scale and the result
    // multiplied back: 150 at scale 1.5 is measured at 100, and a measured width of 90 counts as
    // 135.
    TextLineLayoutDesc desc = layoutDesc(avail / scale);
    const geom::SizeI size = world->metricsTextSize(&marker, desc);
    if (effects::IGraphicsText* comp = getTextComp(true)) comp->setLayoutDesc(desc);
    const int tw = static_cast<int>(size.width * scale), th = static_cast<int>(size.height * scale);
    const bool overflow = tw > avail;
    // The padding goes on both sides in either mode: a box that lost it at every layout would
    // narrow by twice the padding on each peer that lays the sender's frame out again.
    const float w = (m_wordWarp ? std::fmax(avail, static_cast<float>(tw)) : tw) + 2 * pad;
    const float h = th + 2 * pad;
    // The new corner stays on the same side of the fixed one as before, so a box flipped on either
    // axis keeps its direction.
    Point corner(br.x <= tl.x ? tl.x - w : tl.x + w, br.y <= tl.y ? tl.y - h : tl.y + h);
    if (BrushCanvas* c = canvas()) c->viewToCanvas(corner.x, corner.y, &corner.x, &corner.y);
    Shape2D::moveAnchorTo(ANCHOR_BOTTOM_RIGHT, corner);
    if (m_isPressAnchorScale) {
        // The box keeps its vertical middle while an anchor drags it.
        const float d = std::fabs(b.y - a.y) - std::fabs(corner.y - a.y);
        move(0, d / 2);
    }
    return m_wordWarp && (flipped || tooNarrow || overflow);
}

bool TextShape::afterModify(int type, bool flag)
{
    // Until m_isMouseUp is set the base handles the change alone and the text is not fitted.
    if (!m_isMouseUp) return Shape2D::afterModify(type, flag);
    // Without a world nothing can be measured, so the change is accepted as it stands.
    if (!boundWorld()) return true;
    auto mapSaved = [this](float x, float y) {
        Point p;
        m_savedMatrix.mapPoint(x, y, p.x, p.y);
        return p;
    };
    // The middles of the left and right sides as they were before the change, mapped through the
    // saved matrix.
    const Point oldLeft = mapSaved(0, m_unitExtent / 2), oldRight = mapSaved(m_unitExtent, m_unitExtent / 2);
    const Point newRight = getAnchorPoint(ANCHOR_RIGHT), newLeft = getAnchorPoint(ANCHOR_LEFT);
    // The old and new boxes must still overlap sideways. With an old box from 100 to 300, dragging
    // the right side to 50 fails the first test and is rolled back without a layout. A layout that
    // returns true has already moved the box, and the rollback undoes that too.
    if (oldLeft.x < newRight.x && newLeft.x < oldRight.x && !autoLayer(true)) return true;
    roolbackModify();
    return false;
}

void TextShape::doShapeChanged(BrushShapeChangedInfo& info)
{
    if (info.operationType == 4) return Shape2D::doShapeChanged(info);
    gfx::TextMarker marker = getTextMarker(true);
    // Points at a local copy and is cleared before returning, so a receiver that needs the text
    // later has to copy it during the call.
    info.textMarker = &marker;
    Shape2D::doShapeChanged(info);
    info.textMarker = nullptr;
}

void TextShape::onDraw()
{
    if (!m_needsRebuild) return;
    Shape2D::onDraw();
    // Before m_isMouseUp is set only the base's part is drawn, without text.
    if (!m_isMouseUp) return;
    Point a, b;
    getBounds(&a, &b);
    Point tl = a, br = b;
    toView(a, tl.x, tl.y);
    toView(b, br.x, br.y);
    const float pad = getViewTextPadding();
    // A peer's box or padding may lie past the int range: saturated, the bound keeps its sides
    // in order (a wrapped width dropped the whole text).
    auto whole = [](float v) { return gfx::saturateCoordinate(v); };
    // Taking the smaller corner makes a flipped box work: view x values of 300 and 100 with a
    // padding of 15 give left = 115 and an inner width of 170.
    const int left = whole(static_cast<float>(whole(std::fmin(tl.x, br.x))) + pad);
    const int top = whole(static_cast<float>(whole(std::fmin(tl.y, br.y))) + pad);
    const int innerW = whole(std::fabs(br.x - tl.x) - 2 * pad);
    const int innerH = whole(std::fabs(br.y - tl.y) - 2 * pad);
    effects::IGraphicsText* comp = getTextComp(true);
    gfx::IWorld* world = boundWorld();
    if (!comp) return;
    BrushCanvas* c = canvas();
    const float viewWidth = c ? c->getViewWidth() : 0;
    // Drawing scales a copy, because sizes multiplied in the stored marker would grow again at
    // each draw.
    gfx::TextMarker copy = m_textMarker;
    copy.scale = getCanvasScale();
    copy.padding = pad;
    // Unlike in autoLayer the scale goes into the sizes themselves, so the inner width is used
    // below without dividing it.
    for (int i = 0; i < copy.styles.size(); ++i)
        copy.styles[static_cast<unsigned>(i)].markup.fontSizeF *= viewWidth * copy.scale;
    TextLineLayoutDesc desc = layoutDesc(static_cast<float>(innerW));
    // Measured again because the lines must match the scaled sizes about to be drawn, not those of
    // the last layout.
    if (world) world->metricsTextSize(&copy, desc);
    comp->setLayoutDesc(desc);
    comp->setVisible(true);
    comp->setStable(gfx::STABLE_DONE);
    comp->setText(copy);
    comp->setBound(geom::Rect{left, top, left + innerW, top + innerH});
    comp->setPosition(geom::PointI{left, top});
}

bool TextShape::serialize(BrushProto::Shape& out)
{
    Shape2D::serialize(out);
    // Hidden only while the host's editor stands in for it, as its text events say: written
    // hidden, a text saved during an edit came back out of sight.
    out.set_visible(getVisible() || m_editViewShown);
    BrushProto::TextShape* ext = out.MutableExtension(BrushProto::textShape);
    ext->set_ismouseup(m_isMouseUp);
    ext->set_textpadding(m_textPadding);
    ext->set_ispressanchorscale(m_isPressAnchorScale);
    ext->set_shapewidth(m_shapeWidth);
    BrushProto::TextMarker* marker = ext->mutable_textmarker();
    // A text with null data leaves the field unset, which deserialize reads back as an empty text.
    if (m_textMarker.text.data()) marker->set_text(StringUtils::to_utf8_replacing(textOf(m_textMarker.text)));
    marker->set_scale(m_textMarker.scale);
    marker->set_padding(m_textMarker.padding);
    for (int i = 0; i < m_textMarker.styles.size(); ++i) {
        const gfx::TextStyleField& run = m_textMarker.styles[static_cast<unsigned>(i)];
        BrushProto::TextStyle* s = marker->add_styles();
        s->set_start(run.start);
        s->set_end(run.end);
        BrushProto::TextMarkup* m = s->mutable_markup();
        m->set_family(run.markup.family.c_str());
        m->set_fontsizef(run.markup.fontSizeF);
        m->set_bold(run.markup.bold);
        m->set_italic(run.markup.italic);
        m->set_background(run.markup.background);
        m->set_underline(run.markup.underline);
        m->set_overline(run.markup.overline);
        m->set_strikethrough(run.markup.strikethrough);
        m->set_fontcolor(run.markup.fontColor);
        m->set_backgroundcolor(run.markup.backgroundColor);
        m->set_underlinecolor(run.markup.underlineColor);
        m->set_overlinecolor(run.markup.overlineColor);
        m->set_strikethroughcolor(run.markup.strikethroughColor);
    }
    return true;
}

bool TextShape::deserialize(const BrushProto::Shape& in)
{
    // Must come first, since the word wrap test below reads the kind that the base restores.
    Shape2D::deserialize(in);
    // Word wrap is kept only as the side handles of the kinds (3 with it, 1 without): read back
    // off, a wrapped paragraph came back drawn on one line, out past its box.
    if (in.has_metatype()) m_wordWarp = (getMetaType() & META_SCALE_X) != 0;
    // A record without the text part keeps the text, runs and padding the shape already has.
    if (!in.HasExtension(BrushProto::textShape)) return true;
    const BrushProto::TextShape& ext = in.GetExtension(BrushProto::textShape);
    m_textPadding = ext.textpadding();
    m_isMouseUp = ext.ismouseup();
    m_isPressAnchorScale = ext.ispressanchorscale();
    m_shapeWidth = ext.shapewidth();
    const BrushProto::TextMarker& marker = ext.textmarker();
    setText(m_textMarker.text, StringUtils::to_utf16_replacing(marker.text()));
    // A record without them keeps the marker's own values (padding 20, scale 1), not 0.
    if (marker.has_padding()) m_textMarker.padding = marker.padding();
    if (marker.has_scale()) m_textMarker.scale = marker.scale();
    // Removes the run the constructor put in, which would otherwise stay in front of the recorded
    // ones.
    m_textMarker.styles.clear();
    for (const BrushProto::TextStyle& s : marker.styles()) {
        gfx::TextStyleField run;
        run.start = s.start();
        run.end = s.end();
        const BrushProto::TextMarkup& m = s.markup();
        run.markup.family = m.family().c_str();
        run.markup.fontSizeF = m.fontsizef();
        run.markup.bold = m.bold();
        run.markup.italic = m.italic();
        run.markup.background = m.background();
        run.markup.underline = m.underline();
        run.markup.overline = m.overline();
        run.markup.strikethrough = m.strikethrough();
        run.markup.fontColor = m.fontcolor();
        run.markup.backgroundColor = m.backgroundcolor();
        run.markup.underlineColor = m.underlinecolor();
        run.markup.overlineColor = m.overlinecolor();
        run.markup.strikethroughColor = m.strikethroughcolor();
        m_textMarker.styles.push_back(run);
    }
    return true;
}

// Remembers ids and a weak pointer instead of the shape, so an editor can hold the target without
// keeping the board alive or pointing at a deleted shape.
TextEditTarget TextEditTarget::of(TextShape& shape)
{
    Scene* scene = shape.getContext() ? shape.getContext()->getScene() : nullptr;
    auto* view = scene ? dynamic_cast<BrushView*>(scene->getSceneCallback()) : nullptr;
    return TextEditTarget{shape.getBusinessId(), shape.getSceneId(), shape.getShapeId(),
                          view ? view->getWeakSelf() : std::weak_ptr<BrushView>()};
}

bool TextEditTarget::apply(float x, float y, float w, float h, const gfx::TextMarker& marker) const
{
    std::shared_ptr<BrushView> board = view.lock();
    // The shared pointer is held until the end of the call, because an emptied text may delete its
    // own shape inside platformUpdateText. An id that now belongs to another kind of shape is
    // treated as gone.
    std::shared_ptr<Shape> shape = board ? board->findShape(sceneId, shapeId) : nullptr;
    auto* text = dynamic_cast<TextShape*>(shape.get());
    if (!text) {
        BrushLog::w("TextShape", "TextShape edited text for a shape that is gone: %s", shapeId.c_str());
        return false;
    }
    text->platformUpdateText(x, y, w, h, marker);
    return true;
}

}  // namespace Brush2
