/*
 * Computes where video tiles go inside a dock area and moves the attached tiles there. Placement
 * has two steps: calculateElementRect sets the geometry of the slots, and updateElementsRect turns
 * it into pixel rectangles and calls setPos on the tiles. Attaching a tile to a strip, float or
 * grid layout runs only the first step, so the tile moves at the next updateElementsRect, which
 * onSizeChanged can also trigger. The slot list and m_viewCount have to change together, because
 * centring and the grid's shape depend on the count. MeetingLayoutManager owns one layout per mode
 * and lends out plain pointers.
 */
#include "VideoLayouts.h"

#include <cmath>

#include "ConferenceManager.h"

namespace {

void log(int level, const QString& text)
{
    ConferenceManager::getInstance()->outputLog(level, text);
}

void logPlaced(const QRect& r)
{
    log(3, QStringLiteral("%1:x=%2,y=%3,w=%4,h=%5.")
               .arg(QStringLiteral("updateElementsRect"))
               .arg(r.left())
               .arg(r.top())
               .arg(r.width())
               .arg(r.height()));
}

void logDockArea(int level, const char* operation, const QRect& area)
{
    log(level, QStringLiteral("[%1]: the size of the video dock area is (%2, %3, %4, %5)")
                   .arg(QLatin1String(operation))
                   .arg(area.left())
                   .arg(area.top())
                   .arg(area.width())
                   .arg(area.height()));
}

}  // namespace

VideoViewLayout::VideoViewLayout(float dpiScale) : m_dpiScale(dpiScale) {}

// Makes the slot forget its tile, which is neither hidden nor deleted here. m_viewCount is left to
// the caller, since some callers reset it and others count down.
void VideoViewLayout::freeSlot(IVideoElement& e)
{
    e.view = nullptr;
    e.userId.clear();
    e.deviceId.clear();
}

// Empties the slots but keeps them in the list with their geometry, so new tiles can take them.
// The strip and grid overrides drop the slots instead.
void VideoViewLayout::reInit()
{
    for (IVideoElement& e : m_elements)
        if (e.hasView()) freeSlot(e);
    m_viewCount = 0;
}

// Frees the slots except the lecturer's, then counts afresh: the count ends as 1 when the first
// lecturer slot still has a tile, otherwise 0.
void VideoViewLayout::resetElements()
{
    for (IVideoElement& e : m_elements)
        if (e.hasView() && e.type != 1) freeSlot(e);
    m_viewCount = 0;
    for (const IVideoElement& e : m_elements) {
        if (e.type == 1) {
            if (e.hasView()) m_viewCount = 1;
            break;
        }
    }
}

// Only stores the scale. Geometry that depends on it changes at the next calculateElementRect.
void VideoViewLayout::onDpiChanged(float scale)
{
    m_dpiScale = scale;
}

void VideoViewLayout::onSizeChanged(const QRect& area)
{
    m_rect = area;
    log(3, QStringLiteral("%1:newsize.width=%2, newsize.height=%3")
               .arg(QStringLiteral("onSizeChanged"))
               .arg(area.width())
               .arg(area.height()));
    // A dock with no width or no height keeps the tiles at their last rectangles. The area is
    // stored all the same.
    if (area.width() != 0 && area.height() != 0) updateElementsRect();
}

// Adds a slot without touching m_viewCount; appendForView does the counting when the slot comes
// with a tile. The stored copy starts with a null rect, because copying an element leaves the
// rectangle out.
void VideoViewLayout::addRenderElement(const IVideoElement& element)
{
    log(3, QStringLiteral("%1:userId=%2.").arg(QStringLiteral("addRenderElement"), element.userId));
    m_elements.append(element);
}

// Fills slots that already exist: the first lecturer slot if it is free, otherwise the first free
// slot of whatever type. With no free slot the call changes nothing.
void VideoViewLayout::attachViewToElement(const QString& userId, IVideoContainer* view,
                                          const QString& deviceId)
{
    if (!view) return;
    log(3, QStringLiteral("%1:userId=%2.").arg(QStringLiteral("attachViewToElement"), userId));
    for (IVideoElement& e : m_elements) {
        if (e.type != 1) continue;
        if (!e.hasView()) {
            e.view = view;
            e.userId = userId;
            e.deviceId = deviceId;
            // The lecturer tile is raised and shown but not positioned here; its rectangle is
            // applied by updateElementsRect.
            view->raise();
            view->show();
            ++m_viewCount;
            return;
        }
        // The same user and device already hold the lecturer slot, so a repeated attach must not
        // take a second slot or raise the count.
        if (e.userId == userId && e.deviceId == deviceId) return;
        break;
    }
    for (IVideoElement& e : m_elements) {
        if (e.hasView()) continue;
        e.view = view;
        e.userId = userId;
        e.deviceId = deviceId;
        view->setPos(e.rect);
        ++m_viewCount;
        return;
    }
}

void VideoViewLayout::detachViewToElement(const QString& userId, IVideoContainer*, const QString& deviceId)
{
    for (IVideoElement& e : m_elements) {
        if (e.userId == userId && e.deviceId == deviceId) {
            freeSlot(e);
            --m_viewCount;
        }
    }
}

// Frees the slots of this user whatever the device, so a user with a camera and a second device
// loses both tiles.
void VideoViewLayout::detachViewToElement(const QString& userId)
{
    for (IVideoElement& e : m_elements) {
        if (e.userId == userId) {
            freeSlot(e);
            --m_viewCount;
        }
    }
}

// The first lecturer slot alone decides, and later slots are not looked at.
bool VideoViewLayout::isLecturerView(const QString& userId) const
{
    for (const IVideoElement& e : m_elements)
        if (e.type == 1) return e.userId == userId;
    return false;
}

bool VideoViewLayout::isUserInShowing(const QString& userId, const QString& deviceId) const
{
    for (const IVideoElement& e : m_elements)
        if (e.userId == userId && e.deviceId == deviceId) return true;
    return false;
}

// Turns slot geometry into pixels. The meaning of x, y, width and height depends on the anchor, so
// whoever sets an anchor must supply values of the matching kind.
void VideoViewLayout::updateElementsRect()
{
    const double W = m_rect.width();
    const double H = m_rect.height();
    const double m = m_spacing;
    for (IVideoElement& e : m_elements) {
        QRect r;
        switch (e.anchor) {
            case 0:
            case 1:
                // Anchors 0 and 1 take an offset from the dock's corner and a size in pixels.
                r = QRect(int(m_rect.left() + e.x), int(m_rect.top() + e.y), int(e.width), int(e.height));
                break;
            case 2:
                // Anchor 2 stretches the tile between equal side margins and ignores e.width: x =
                // 8 in a dock 226 wide gives a width of 210.
                r = QRect(int(m_rect.left() + e.x), int(m_rect.top() + e.y), int(W - e.x - e.x),
                          int(e.height));
                break;
            case 3:
                // For anchor 3, width and height are the right and bottom margins: with W = 800, x
                // = 10 and width = 20 the tile is 770 wide.
                r = QRect(int(m_rect.left() + e.x), int(m_rect.top() + e.y), int(W - e.x - e.width),
                          int(H - e.y - e.height));
                break;
            case 4:
                // Anchor 4 takes fractions of the dock less its spacing. With W = 1280, m = 8 and
                // x = width = 0.5, the left edge is 4 + 632 + 8 = 644 and the width 632.
                r = QRect(int(e.x * m + std::ceil(e.x * (W - 2 * m)) + m),
                          int(e.y * m + std::ceil(e.y * (H - 2 * m)) + m),
                          int(std::ceil(e.width * (W - 2 * m))), int(std::ceil(e.height * (H - 2 * m))));
                break;
            default:
                r = QRect(0, 0, 0, 0);
        }
        // The rectangle is kept for slots without a tile too, because attachViewToElement places a
        // later tile from it.
        e.rect = r;
        if (e.hasView()) {
            e.view->setPos(r);
            logPlaced(r);
        }
    }
}

// Makes a new slot for each call, even for a user and device already present; removeMatching later
// takes out all slots with that pair.
void VideoViewLayout::appendForView(const QString& userId, IVideoContainer* view, const QString& deviceId,
                                    int anchor)
{
    log(3, QStringLiteral("%1:userId=%2.").arg(QStringLiteral("attachViewToElement"), userId));
    IVideoElement e;
    e.anchor = anchor;
    e.view = view;
    e.userId = userId;
    e.deviceId = deviceId;
    addRenderElement(e);
    // The count has to go up before the geometry is computed, since calculateElementRect is
    // virtual and the overrides may centre or divide by it.
    ++m_viewCount;
    calculateElementRect();
}

void VideoViewLayout::removeMatching(const QString& userId, const QString& deviceId)
{
    // Goes backwards so that removing a slot does not shift the ones still to be checked.
    for (int i = m_elements.size() - 1; i >= 0; --i) {
        if (m_elements[i].userId == userId && m_elements[i].deviceId == deviceId) {
            m_elements.removeAt(i);
            --m_viewCount;
        }
    }
    calculateElementRect();
}

void StripLayoutBase::reInit()
{
    m_elements.clear();
    m_viewCount = 0;
}

// Unlike the base version this recomputes the geometry first, because strip tile sizes depend on
// the dock, and it does not skip an empty area.
void StripLayoutBase::onSizeChanged(const QRect& area)
{
    m_rect = area;
    logDockArea(3, "onSizeChanged", area);
    calculateElementRect();
    updateElementsRect();
}

void StripLayoutBase::detachViewToElement(const QString& userId, IVideoContainer*, const QString& deviceId)
{
    removeMatching(userId, deviceId);
}

ListOnTopLayout::ListOnTopLayout(float dpiScale, int perPage) : StripLayoutBase(dpiScale)
{
    m_maxViewsPerPage = perPage;
}

void ListOnTopLayout::attachViewToElement(const QString& userId, IVideoContainer* view,
                                          const QString& deviceId)
{
    appendForView(userId, view, deviceId, 0);
}

// Sizes 16:9 tiles so that a full page of n fits, and centres the c tiles present. Sizing by n
// rather than c keeps the tile size steady as people come and go.
void ListOnTopLayout::calculateElementRect()
{
    logDockArea(2, "calculateElementRect", m_rect);
    const float s = m_dpiScale;
    const int n = m_maxViewsPerPage;
    const int c = m_viewCount;
    const int availW = int(float(m_rect.width()) - 64 * s);
    int th = int(float(m_rect.height()) - 20 * s);
    int tw = (16 * th) / 9;
    const float gap = float(n - 1) * s * 16;
    // The height decides the size unless a full page is then too wide. For a 1280 x 140 dock, s =
    // 1 and n = 8, 213-wide tiles need 1816 of 1216 pixels, so tw becomes 138 and th 77.
    if (int(float(tw * n) + gap) > availW) {
        tw = int((float(availW) - gap) / float(n) + 0.5f);
        th = (9 * tw) / 16;
    }
    // Centres the row between side margins of 32 * s, with gaps of 16 * s. Continuing the example
    // with c = 2, x0 is 494 and the second tile starts at 648.
    const int x0 = int((float(availW - c * tw) - float(c - 1) * s * 16) * 0.5f + 32 * s);
    for (int i = 0; i < m_elements.size(); ++i) {
        IVideoElement& e = m_elements[i];
        e.x = float(x0 + i * tw) + float(i) * s * 16;
        e.y = 0;
        e.width = tw;
        e.height = th;
        e.anchor = 0;
    }
}

ListOnRightLayout::ListOnRightLayout(float dpiScale, int perPage) : ListOnTopLayout(dpiScale, perPage) {}

// The same scheme turned upright: the width decides the size first, and the height takes over when
// n tiles do not fit. Only the vertical position is centred; the left edge stays at 8 * s.
void ListOnRightLayout::calculateElementRect()
{
    logDockArea(2, "calculateElementRect", m_rect);
    const float s = m_dpiScale;
    const int n = m_maxViewsPerPage;
    const int c = m_viewCount;
    int tw = int(float(m_rect.width()) - 16 * s);
    const int availH = int(float(m_rect.height()) - 64 * s);
    int th = (9 * tw) / 16;
    const float gap = float(n - 1) * s * 8;
    // For a 240 x 720 dock, s = 1 and n = 6, tiles 126 high need 796 of 656 pixels, so th becomes
    // 103 and tw 183.
    if (int(float(th * n) + gap) > availH) {
        th = int((float(availH) - gap) / float(n) + 0.5f);
        tw = (16 * th) / 9;
    }
    const int x0 = int(8 * s);
    const int y0 = int((float(availH - c * th) - float(c - 1) * s * 8) * 0.5f + 32 * s);
    for (int i = 0; i < m_elements.size(); ++i) {
        IVideoElement& e = m_elements[i];
        e.x = x0;
        e.y = float(y0 + i * th) + float(i) * s * 8;
        e.width = tw;
        e.height = th;
        e.anchor = 0;
    }
}

FloatLayout::FloatLayout(float dpiScale, int perPage) : StripLayoutBase(dpiScale)
{
    m_maxViewsPerPage = perPage;
}

// Recomputes at once, as the float geometry comes from the scale and page count alone. The tiles
// themselves wait for updateElementsRect.
void FloatLayout::onDpiChanged(float scale)
{
    m_dpiScale = scale;
    calculateElementRect();
}

void FloatLayout::attachViewToElement(const QString& userId, IVideoContainer* view, const QString& deviceId)
{
    appendForView(userId, view, deviceId, 2);
}

void FloatLayout::calculateElementRect()
{
    const float s = m_dpiScale;
    const int x0 = int(8 * s);
    // With two or more pages the column starts lower. A changed page count shows only after the
    // next calculateElementRect.
    const int top = m_pageCount < 2 ? int(8 * s) : int(32 * s);
    for (int i = 0; i < m_elements.size(); ++i) {
        IVideoElement& e = m_elements[i];
        e.x = x0;
        // A step of 130 with a height of 118 leaves a gap of 12 before scaling; at s = 1 on a
        // single page the third tile starts at 268.
        e.y = float(i * 130) * s + float(top);
        e.width = 210 * s;
        e.height = 118 * s;
    }
}

GridLayout::GridLayout(float dpiScale, int perPage) : VideoViewLayout(dpiScale)
{
    m_spacing = 8;
    m_maxViewsPerPage = perPage <= 0 ? 1 : perPage;
    // With no tiles yet this sets m_rows to 0, so updateElementsRect returns early until a tile is
    // attached and the shape is computed again.
    calculateElementRect();
}

void GridLayout::reInit()
{
    m_elements.clear();
    m_viewCount = 0;
}

void GridLayout::attachViewToElement(const QString& userId, IVideoContainer* view, const QString& deviceId)
{
    appendForView(userId, view, deviceId, 4);
}

void GridLayout::detachViewToElement(const QString& userId, IVideoContainer*, const QString& deviceId)
{
    removeMatching(userId, deviceId);
}

void GridLayout::detachViewToElement(const QString& userId)
{
    VideoViewLayout::detachViewToElement(userId);
    calculateElementRect();
}

// Picks the smallest square that holds c tiles, up to 8 columns; beyond that only rows are added.
// Zero gives 2, which keeps the divisions by the column count valid.
int GridLayout::columnsFor(int c)
{
    if (c == 1) return 1;
    if (c <= 4) return 2;
    if (c <= 9) return 3;
    if (c <= 16) return 4;
    if (c <= 25) return 5;
    if (c <= 36) return 6;
    if (c <= 49) return 7;
    return 8;
}

void GridLayout::calculateElementRect()
{
    const int c = m_viewCount;
    const int columns = columnsFor(c);
    // Rounds up so that a partly filled last row counts: 5 tiles in 3 columns give (5 + 2) / 3 = 2
    // rows.
    const int rows = c <= 0 ? 0 : (c + columns - 1) / columns;
    for (int i = 0; i < m_elements.size(); ++i) {
        IVideoElement& e = m_elements[i];
        e.x = float(i % columns) / float(columns);
        e.y = rows ? float(i / columns) / float(rows) : 0.0f;
        e.width = 1.0f / float(columns);
        e.height = rows ? 1.0f / float(rows) : 0.0f;
    }
    m_rows = rows;
    m_columns = columns;
}

// Works from the slot index and the stored shape, not from the fractions, so calculateElementRect
// must have run since the count last changed.
void GridLayout::updateElementsRect()
{
    if (m_columns == 0 || m_rows == 0) return;
    const int m = m_spacing;
    const int W = m_rect.width();
    const int H = m_rect.height();
    // One spacing goes before each column and one after the last. For 5 tiles in 1280 x 720, tw is
    // 416 and th 348.
    const int tw = int(float(W - (m_columns + 1) * m) / float(m_columns) + 0.5f);
    const int th = int(float(H - (m_rows + 1) * m) / float(m_rows) + 0.5f);
    log(2, QStringLiteral("[%1]:rw=%2,rh=%3,w=%4,h=%5,row=%6,column=%7.")
               .arg(QStringLiteral("updateElementsRect"))
               .arg(W)
               .arg(H)
               .arg(tw)
               .arg(th)
               .arg(m_rows)
               .arg(m_columns));
    for (int i = 0; i < m_elements.size(); ++i) {
        IVideoElement& e = m_elements[i];
        // Slots fill row by row, counted from 0,0. In the same example slot 4 is in column 1 of
        // row 1, at x = 432, y = 364.
        e.rect = QRect(m + (i % m_columns) * (tw + m), m + (i / m_columns) * (th + m), tw, th);
        if (e.hasView()) {
            e.view->setPos(e.rect);
            logPlaced(e.rect);
        }
    }
}

MeetingLayoutManager::MeetingLayoutManager(float dpiScale, int gridPerPage)
    : m_dpiScale(dpiScale), m_gridPerPage(gridPerPage)
{
    loadLayout();
}

// Replacing the layouts destroys the old ones, so pointers got earlier from getLayoutByMode must
// not be used afterwards.
void MeetingLayoutManager::loadLayout()
{
    m_layouts[LayoutGrid] = std::make_unique<GridLayout>(m_dpiScale, m_gridPerPage);
    m_layouts[LayoutListOnTop] = std::make_unique<ListOnTopLayout>(m_dpiScale, 8);
    m_layouts[LayoutListOnRight] = std::make_unique<ListOnRightLayout>(m_dpiScale, 6);
    m_layouts[LayoutFloat] = std::make_unique<FloatLayout>(m_dpiScale, 4);
}

VideoViewLayout* MeetingLayoutManager::getLayoutByMode(int mode) const
{
    log(3, QStringLiteral("[%1],mode:%2.").arg(QStringLiteral("getLayoutByMode")).arg(mode));
    // Uses find rather than the index operator, which would insert a null layout for an unknown
    // mode.
    auto it = m_layouts.find(mode);
    return it == m_layouts.end() ? nullptr : it->second.get();
}

void MeetingLayoutManager::SetMaxViewsPerPage(int type, int maxNum)
{
    log(3, QStringLiteral("[%1],type:%2,maxNum:%3.").arg(QStringLiteral("SetMaxViewsPerPage")).arg(type).arg(maxNum));
    if (VideoViewLayout* layout = getLayoutByMode(type)) layout->setMaxViewsPerPage(maxNum);
}

QRect meetingContentRect(int w, int h, bool keepRatio)
{
    if (!keepRatio) return QRect(0, 0, w, h);
    int cw, ch;
    // Compares by multiplication to avoid rounding. A 1000 x 800 window is narrower than 16:9, so
    // the width stays and the height becomes 562.
    if (9 * w < 16 * h) {
        cw = w;
        ch = (9 * w) / 16;
    } else {
        ch = h;
        cw = (16 * h) / 9;
    }
    int left = 0, width = w, top = 0, height = h;
    if (w - cw >= 2) {
        left = (w - 1) / 2 - (cw - 1) / 2;
        width = cw;
    }
    if (h - ch >= 2) {
        // Halving both lengths less one centres the rectangle in whole pixels: for 800 and 562 the
        // top is 399 - 280 = 119.
        top = (h - 1) / 2 - (ch - 1) / 2;
        height = ch;
    }
    return QRect(left, top, width, height);
}
