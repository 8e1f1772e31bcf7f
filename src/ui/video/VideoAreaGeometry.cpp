/*
 * Splits the content panel between gallery and active view, bounds the area for tool windows, and
 * keeps the gallery's page numbers and start index in range. One strip height feeds both viewsRect
 * and operateArea, so the two agree on where a top gallery ends. Nothing is stored here: paging
 * state lives in the caller's Paging, and calculateCurrentPageNo relies on the totalPages that
 * calculatePageData wrote, so page data comes first.
 */
#include "VideoAreaGeometry.h"

#include <algorithm>
#include <cmath>

namespace videoarea {

namespace {
float stripHeightF(int w, int h, float s)
{
    // The division is in whole pixels: 1280 wide at scale 1 gives 78 + 20 = 98. A strip taking
    // more than a third of the height falls back to 98 * s, so 1920 x 400 gets 98, not 137. The
    // zero test comes first to keep the division defined.
    float strip = static_cast<float>((78 * w) / 1280) + 20 * s;
    if (strip == 0 || static_cast<float>(h) / strip < 3) strip = 98 * s;
    return strip;
}
}  // namespace

int stripHeight(int w, int h, float s)
{
    return static_cast<int>(stripHeightF(w, h, s));
}

ViewsRect viewsRect(const ViewsInput& in)
{
    ViewsRect out;
    const QRect& p = in.panel;
    const int x1 = p.left(), y1 = p.top(), x2 = p.right(), y2 = p.bottom();
    const int hi = stripHeight(p.width(), p.height(), in.scale);
    QRect a(QPoint(0, 0), QPoint(0, 0));
    bool assignedA = false;
    switch (in.layout) {
        case 1:
            if (in.teaching) break;
            a = p;
            assignedA = true;
            if (in.registryCount > 1) {
                a.setTop(static_cast<int>(y1 + 16 * in.scale));
                a.setHeight(static_cast<int>(p.height() - 16 * in.scale));
            }
            if (in.showGallery) {
                // QRect corners are inclusive, hence the - 1: the gallery ends on the row just
                // above the active view.
                out.gallery = QRect(QPoint(x1, y1), QPoint(x2, y1 + hi - 1));
                a = QRect(QPoint(x1, y1 + hi), QPoint(x2, y2));
            }
            break;
        case 2:
            if (in.teaching) break;
            a = p;
            assignedA = true;
            if (in.showGallery) {
                out.gallery = QRect(QPoint(x2 - 157, y1), QPoint(x2, y2));
                a = QRect(QPoint(x1, y1), QPoint(x2 - 158, y2));
            }
            break;
        case 0:
            out.gallery = p;
            break;
        case 3:
            out.floating = true;
            if (!in.teaching) {
                a = p;
                assignedA = true;
            }
            break;
        default:
            break;
    }
    // Teaching overrides whatever the layout chose, even the grid's full panel, and ignores
    // showGallery.
    if (in.teaching) out.gallery = QRect(QPoint(x1, y1), QPoint(x2, y1 + hi - 1));
    if (!in.teaching) {
        // The bottom bar's rows; an unassigned rectangle ends up with no area.
        if (assignedA)
            a.setBottom(a.bottom() - 56);
        else
            a = QRect();
        out.active = a;
    }
    return out;
}

QRect operateArea(const QRect& panel, float scale, bool galleryShown, int showGalleryButtonHeight,
                  bool bottomBarCollapsed, int rightReserve)
{
    const int g = galleryShown ? stripHeight(panel.width(), panel.height(), scale) : showGalleryButtonHeight;
    // Rounded up so a fractional scale never lets a tool window overlap the bar: 25 * 1.25 = 31.25
    // reserves 32 rows.
    const int b = static_cast<int>(std::ceil((bottomBarCollapsed ? 25 : 56) * scale));
    return QRect(QPoint(panel.left(), panel.top() + g), QPoint(panel.right() - rightReserve, panel.bottom() - b));
}

void calculatePageData(Paging& paging, int count, int perPage, bool shareTakesTile)
{
    if (perPage <= 0) return;
    int v = perPage;
    // The share takes one tile of each page, but a page always holds at least one other tile.
    if (shareTakesTile) v = std::max(1, v - 1);
    const int pages = count / v, rest = count % v;
    // 17 tiles at 9 per page with a share make 8 per page, so 3 pages; no tiles still count as one
    // page.
    paging.totalPages = std::max(1, rest ? pages + 1 : pages);
    paging.currentPage = std::min(paging.currentPage, paging.totalPages);
}

void calculateCurrentPageNo(Paging& paging, PageMove move, int count, int perPage)
{
    if (perPage < 1) return;
    switch (move) {
        case NextPage:
            paging.currentPage = std::min(paging.currentPage + 1, paging.totalPages);
            // endPos is only read here; the caller has to keep it at the last tile shown.
            paging.beginPos = paging.endPos < count ? paging.endPos + 1 : paging.endPos;
            break;
        case PreviousPage:
            if (paging.currentPage > 2) {
                --paging.currentPage;
                paging.beginPos = std::max(0, paging.beginPos - perPage);
            } else {
                paging.currentPage = 1;
                paging.beginPos = 0;
            }
            break;
        case CurrentPage:
            // Tiles left and the start fell off the end: 10 tiles at 4 per page restart at 8, 8
            // tiles at 4, none at 0.
            if (paging.beginPos >= count) {
                const int rest = count % perPage;
                paging.beginPos = rest ? count - rest : std::max(0, count - perPage);
                paging.currentPage = paging.totalPages;
            }
            break;
    }
}

}  // namespace videoarea
