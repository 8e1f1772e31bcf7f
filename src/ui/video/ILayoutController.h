#pragma once

// The paging side of the meeting's video manager, as the dock area and the float view call it.

#include <QRect>

// The page move of the gallery, carried as int.
enum GalleryViewSubscribeType { GALLERY_CURRENT_PAGE = 0, GALLERY_PREV_PAGE = 1, GALLERY_NEXT_PAGE = 2 };

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void updateDPIScale(float scale) = 0;
    virtual void onVideoDockAreaResized(const QRect& rect) = 0;
    virtual void showGalleryViewVideo(int type) = 0;
    virtual int getTotalPages() = 0;
    virtual int getCurrPage() = 0;
    virtual int getViewsInPage() = 0;
};
