/*
 * Carries text edits between the core's text shapes and an overlay widget that works in another
 * unit and another thread. When an edit opens, the shape's frame and text are copied on the
 * calling thread, converted to points and queued to the main thread for the overlay. When it
 * closes with an update, the frame and text are read back from the overlay, converted to pixels
 * and posted to the render thread, which applies them to the shape. The delegate and the attached
 * pointer are touched by the queued work on the main thread, while the last text read is shared
 * between threads under a mutex.
 */
#include "sdk/BrushV2RichEditBridge.h"

#include <vector>

#include "dispatch/MainQueue.h"
#include "brush2/render/RenderThread.h"
#include "brush2/shape/TextShape.h"
#include "icore/BrushLog.h"
#include "sdk/BrushV2Utils.h"
#include "sdk/ScreenUtil.h"

namespace {
constexpr const char* kTag = "BrushV2RichEditBridge";
using zuv::platform::MainQueue;

QString fromB16(const gfx::B16String& s)
{
    // An empty or null source gives an empty string that is not null; otherwise the length is
    // counted in 16-bit units, so a character outside the basic plane counts as two.
    if (s.size() <= 0 || !s.data()) return QString("");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(s.data()), s.size());
}
}  // namespace

MacRichEditBridge::MacRichEditBridge(QWidget* nativeView, bool) : Brush2::AbsRichEdit(nativeView, false),
    m_nativeView(nativeView)
{
}

MacRichEditBridge::~MacRichEditBridge() = default;

void MacRichEditBridge::setDelegrate(std::shared_ptr<BrushV2RichEditDelegate> delegate)
{
    // This only swaps the pointer. The new overlay gets its widget at the next attachOverlay(),
    // which sees that m_attached differs from it.
    m_delegate = std::move(delegate);
}

std::shared_ptr<BrushV2RichEditDelegate> MacRichEditBridge::getDelegate() const
{
    return m_delegate;
}

void MacRichEditBridge::attachOverlay()
{
    // Runs once per overlay: a second call with the same delegate stops here, until free() clears
    // m_attached. With no delegate or window yet, nothing is recorded, so a later call can still
    // attach.
    if (!m_delegate || m_attached == m_delegate.get() || !m_nativeView) return;
    m_delegate->create(m_nativeView);
    m_attached = m_delegate.get();
}

void MacRichEditBridge::postToMain(std::function<void(MacRichEditBridge&)> fn)
{
    std::weak_ptr<MacRichEditBridge> weak = weak_from_this();
    std::shared_ptr<MacRichEditBridge> self = weak.lock();
    // The lock fails when no shared_ptr owns the bridge, as in its constructor or destructor, and
    // the work is then dropped. Otherwise the queued closure holds a strong reference, so the
    // bridge lives at least until the work has run.
    if (!self) return;
    MainQueue::post([self, fn = std::move(fn)] { fn(*self); });
}

Brush2::AbsRichEdit* MacRichEditBridge::create(void*, bool)
{
    // The overlay is attached on the main thread; waiting for it here could deadlock.
    postToMain([](MacRichEditBridge& bridge) { bridge.attachOverlay(); });
    // The editor is handed back before the overlay exists. A later onShow() from the same thread
    // also goes through the main queue, behind the attach.
    return this;
}

void MacRichEditBridge::free(Brush2::AbsRichEdit*)
{
    // On the main thread the overlay is gone when this returns; from another thread it goes when
    // the queue reaches it. Both paths clear m_attached, or the next create() would take the
    // overlay for attached and skip it.
    if (MainQueue::isMainThread()) {
        if (m_delegate) m_delegate->destroy();
        m_attached = nullptr;
        return;
    }
    postToMain([](MacRichEditBridge& bridge) {
        if (bridge.m_delegate) bridge.m_delegate->destroy();
        bridge.m_attached = nullptr;
    });
}

std::shared_ptr<BrushV2TextMarker> MacRichEditBridge::toOverlayMarker(const gfx::TextMarker& marker)
{
    auto out = std::make_shared<BrushV2TextMarker>();
    out->text = fromB16(marker.text);
    out->scale = marker.scale;
    out->padding = marker.padding;
    out->styles = std::make_shared<std::vector<std::shared_ptr<BrushV2TextStyle>>>();
    for (int i = 0; i < marker.styles.size(); ++i) {
        const gfx::TextStyleField& run = marker.styles[static_cast<unsigned>(i)];
        const gfx::Markup& m = run.markup;
        auto style = std::make_shared<BrushV2TextStyle>();
        // Positions pass unchanged and still count from 1, with the end included: the whole of
        // "abc" is 1 to 3. The way back differs, see fromOverlayMarker().
        style->start = run.start;
        style->end = run.end;
        if (m.family.c_str() && *m.family.c_str()) style->family = QString::fromUtf8(m.family.c_str());
        style->fontColor = BrushV2Utils::serializeUintToColor(static_cast<uint32_t>(m.fontColor));
        // The pixel size loses its fraction before the conversion, so 28.9 is converted as 28.
        style->fontSize = ScreenUtil::toPt(static_cast<int>(m.fontSizeF));
        style->isBold = m.bold;
        style->isItalic = m.italic;
        style->isOverline = m.overline;
        style->isStrikeThroud = m.strikethrough;
        style->isUnderline = m.underline;
        style->isBackgroud = m.background;
        style->overlineColor = BrushV2Utils::serializeUintToColor(static_cast<uint32_t>(m.overlineColor));
        style->strikeThroudColor = BrushV2Utils::serializeUintToColor(static_cast<uint32_t>(m.strikethroughColor));
        style->underlineColor = BrushV2Utils::serializeUintToColor(static_cast<uint32_t>(m.underlineColor));
        style->backgroudColor = BrushV2Utils::serializeUintToColor(static_cast<uint32_t>(m.backgroundColor));
        out->styles->push_back(std::move(style));
    }
    return out;
}

gfx::TextMarker MacRichEditBridge::fromOverlayMarker(const BrushV2TextMarker* marker)
{
    gfx::TextMarker out;
    // A missing text, an empty one and a single space all come back as an empty marker without
    // runs.
    if (!marker || marker->text.isEmpty() || marker->text == QLatin1String(" ")) return out;
    out.text.setData(reinterpret_cast<const short*>(marker->text.utf16()), static_cast<int>(marker->text.size()));
    if (!marker->styles) return out;
    auto pack = [](const QColor& c) { return static_cast<int>(BrushV2Utils::serializeColorToUint(c)); };
    for (const std::shared_ptr<BrushV2TextStyle>& style : *marker->styles) {
        if (!style) continue;
        gfx::TextStyleField run;
        // The overlay answers positions from 0 with the end included, so both ends move up by one:
        // the whole of "abc" comes as 0 to 2 and leaves as 1 to 3.
        run.start = static_cast<int>(style->start + 1);
        run.end = static_cast<int>(style->end + 1);
        run.markup.family = style->family.toUtf8().constData();
        run.markup.fontColor = pack(style->fontColor);
        run.markup.fontSizeF = static_cast<float>(ScreenUtil::toPx(static_cast<float>(style->fontSize)));
        run.markup.bold = style->isBold;
        run.markup.italic = style->isItalic;
        run.markup.overline = style->isOverline;
        // A decoration that is off carries colour 0, whatever colour the overlay still reports for
        // it.
        run.markup.overlineColor = style->isOverline ? pack(style->overlineColor) : 0;
        run.markup.underline = style->isUnderline;
        run.markup.underlineColor = style->isUnderline ? pack(style->underlineColor) : 0;
        run.markup.strikethrough = style->isStrikeThroud;
        run.markup.strikethroughColor = style->isStrikeThroud ? pack(style->strikeThroudColor) : 0;
        run.markup.background = style->isBackgroud;
        run.markup.backgroundColor = style->isBackgroud ? pack(style->backgroudColor) : 0;
        out.styles.push_back(run);
    }
    return out;
}

void MacRichEditBridge::onShow(Brush2::ITextShape* shape, int)
{
    if (!shape) return;
    float x = 0, y = 0, w = 0, h = 0;
    shape->getRect(x, y, w, h);
    // All that is needed from the shape is copied here, before the post, because the shape may be
    // gone when the main thread gets to it.
    std::shared_ptr<BrushV2TextMarker> marker = toOverlayMarker(shape->getText());
    const QString id = QString::fromUtf8(shape->getId().c_str());
    Brush2::BrushLog::d(kTag, "BrushView brushV2RichEditViewOnShow (%f, %f, %f, %f)", x, y, w, h);
    postToMain([id, marker, x, y, w, h](MacRichEditBridge& bridge) {
        // Pixels become points: at a scale of 2, a shape 300 pixels wide gets a frame 150 points
        // wide.
        const float s = ScreenUtil::getScreenScaleFactor();
        if (bridge.m_delegate) bridge.m_delegate->onShow(id, QRectF(x / s, y / s, w / s, h / s), marker);
    });
}

void MacRichEditBridge::onHide(Brush2::ITextShape* shape, bool update)
{
    if (!shape) return;
    const QString id = QString::fromUtf8(shape->getId().c_str());
    std::optional<Brush2::TextEditTarget> target;
    // Only a TextShape yields a target. For another kind of shape it stays empty, and an update
    // then ends in the warning below.
    if (auto* text = dynamic_cast<Brush2::TextShape*>(shape)) target = Brush2::TextEditTarget::of(*text);
    postToMain([id, target, update](MacRichEditBridge& bridge) {
        if (update && bridge.m_delegate && target) {
            // The frame and text must be read before onHide() is called further down, since a
            // delegate need not keep them once it is hidden.
            const QRect px = toPixels(bridge.m_delegate->getTextFrame(), ScreenUtil::getScreenScaleFactor());
            const int x = px.x(), y = px.y(), w = px.width(), h = px.height();
            // This runs on the main thread, so it reads the overlay itself and also refreshes the
            // copy that other threads get.
            gfx::TextMarker marker = bridge.getTextMarker();
            Brush2::TextEditTarget where = *target;
            // The shape is looked up again on the render thread: it may be gone by then.
            Brush2::RenderThread::get()->post([where, x, y, w, h, marker] {
                where.apply(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                            static_cast<float>(h), marker);
            });
        } else if (update) {
            Brush2::BrushLog::w(kTag, "edit ended without an overlay frame; the text stays as it was");
        }
        // The overlay is hidden whether or not the text was taken over.
        if (bridge.m_delegate) bridge.m_delegate->onHide(id);
    });
}

QRect MacRichEditBridge::toPixels(const QRectF& frame, float scale)
{
    // Truncation goes towards zero and treats each value alone. At scale 1.5, x 10.3 and width
    // 20.4 become 15 and 30, so the right edge lands on 45 although it scales to 46.05.
    return QRect(static_cast<int>(frame.x() * scale), static_cast<int>(frame.y() * scale),
                 static_cast<int>(frame.width() * scale), static_cast<int>(frame.height() * scale));
}

gfx::TextMarker MacRichEditBridge::readOverlay()
{
    // The overlay is queried before the lock is taken, so a thread waiting in getTextMarker() is
    // held up only for the copy. Without a delegate an empty marker is stored and replaces the
    // previous text.
    std::shared_ptr<BrushV2TextMarker> overlay = m_delegate ? m_delegate->getTextMarker() : nullptr;
    gfx::TextMarker marker = fromOverlayMarker(overlay.get());
    std::lock_guard lock(m_markerMutex);
    m_lastMarker = marker;
    return marker;
}

gfx::TextMarker MacRichEditBridge::getTextMarker()
{
    if (MainQueue::isMainThread()) return readOverlay();
    std::lock_guard lock(m_markerMutex);
    // Before the first read on the main thread this is a default, empty marker.
    return m_lastMarker;
}

void MacRichEditBridge::setOverLineColor(unsigned int color, bool selected)
{
    // The line is switched on together with its colour; this call has no way to switch it off. The
    // same holds for the underline and strike-through setters below.
    postToMain([color, selected](MacRichEditBridge& bridge) {
        if (bridge.m_delegate) bridge.m_delegate->setOverLine(true, BrushV2Utils::serializeUintToColor(color), selected);
    });
}

void MacRichEditBridge::setUnderLineColor(unsigned int color, bool selected)
{
    postToMain([color, selected](MacRichEditBridge& bridge) {
        if (bridge.m_delegate)
            bridge.m_delegate->setUnderLine(true, BrushV2Utils::serializeUintToColor(color), selected);
    });
}

void MacRichEditBridge::setStrikeThroughColor(unsigned int color, bool selected)
{
    postToMain([color, selected](MacRichEditBridge& bridge) {
        if (bridge.m_delegate)
            bridge.m_delegate->setStrikeThroud(true, BrushV2Utils::serializeUintToColor(color), selected);
    });
}

void MacRichEditBridge::setBackgroundColor(unsigned int color, bool selected)
{
    // There is no on flag here: the colour alone says what the overlay should do, a transparent
    // one included.
    postToMain([color, selected](MacRichEditBridge& bridge) {
        if (bridge.m_delegate)
            bridge.m_delegate->setBackgroundColor(BrushV2Utils::serializeUintToColor(color), selected);
    });
}
