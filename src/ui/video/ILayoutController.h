#pragma once

// The paging side of the meeting's video manager, as the dock area and the float view call it.

#include <QRect>

enum GalleryViewSubscribeType { GalleryPreviousPage = 1, GalleryNextPage = 2 };

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void onVideoDockAreaResized(const QRect& rect) = 0;
    virtual void showGalleryViewVideo(int type) = 0;
    virtual int totalPageCount() = 0;
    virtual int currentPage() = 0;
    virtual int viewCountOnPage() = 0;
};
