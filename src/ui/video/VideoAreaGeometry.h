#pragma once

// Where the views of the meeting's content area go: the gallery strip height, the gallery dock and
// active view for the room and layout modes, the operate area of the tool windows, and the paging
// of the gallery. Pure functions of their inputs; the video manager applies the results.

#include <QRect>

namespace videoarea {

// The gallery strip's height for a panel of w x h at scale s.
int stripHeight(int w, int h, float s);

struct ViewsInput {
    QRect panel;
    float scale = 1.0f;
    bool teaching = false;     // room mode 2
    int layout = 0;            // 0 grid, 1 list on top, 2 list on right, 3 float
    bool showGallery = true;   // the gallery strip is to be shown
    int registryCount = 0;     // entries of the user-video registry
};

struct ViewsRect {
    QRect gallery;  // null: the dock is hidden (unless floating)
    QRect active;   // meeting mode, with the bottom bar's 56 rows taken off
    bool floating = false;
};

ViewsRect viewsRect(const ViewsInput& in);

// The area tool windows live in.
QRect operateArea(const QRect& panel, float scale, bool galleryShown, int showGalleryButtonHeight,
                  bool bottomBarCollapsed, int rightReserve);

struct Paging {
    int totalPages = 1;
    int currentPage = 1;
    int beginPos = 0;
    int endPos = 0;
};

enum PageMove { CurrentPage = 0, PreviousPage = 1, NextPage = 2 };

// Pages for `count` tiles at `perPage`, one tile fewer per page while the share takes one.
// Does nothing for a page size below 1.
void calculatePageData(Paging& paging, int count, int perPage, bool shareTakesTile);
void calculateCurrentPageNo(Paging& paging, PageMove move, int count, int perPage);

}  // namespace videoarea
