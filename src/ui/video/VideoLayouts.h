#pragma once

// The tile layouts: a grid (gallery), a strip above the content, a column right of it and the
// narrow column of the float mode. Each keeps one slot per tile and moves the attached tiles into
// the rectangles it computes from the dock area, the tile count and the DPI scale. GUI thread.

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <map>
#include <memory>

#include "IVideoContainer.h"

enum VideoLayoutMode { LayoutGrid = 0, LayoutListOnTop = 1, LayoutListOnRight = 2, LayoutFloat = 3 };

// One tile slot. Copies carry everything but the rectangle: a slot assigned over keeps its own.
struct IVideoElement {
    double x = 0, y = 0, width = 0, height = 0;
    int anchor = 0;
    int type = 2;  // 1: the lecturer slot
    QString userId;
    QString deviceId;
    QPointer<IVideoContainer> view;
    QRect rect;

    IVideoElement() = default;
    IVideoElement(const IVideoElement& o) { copyFrom(o); }
    IVideoElement& operator=(const IVideoElement& o)
    {
        if (this != &o) copyFrom(o);
        return *this;
    }
    bool hasView() const { return !view.isNull(); }

private:
    void copyFrom(const IVideoElement& o)
    {
        x = o.x, y = o.y, width = o.width, height = o.height;
        anchor = o.anchor, type = o.type;
        userId = o.userId, deviceId = o.deviceId, view = o.view;
    }
};

class VideoViewLayout {
public:
    explicit VideoViewLayout(float dpiScale = 1.0f);
    virtual ~VideoViewLayout() = default;

    virtual void reInit();
    virtual void resetElements();
    virtual void onDpiChanged(float scale);
    virtual void onSizeChanged(const QRect& area);
    virtual void addRenderElement(const IVideoElement& element);
    virtual void attachViewToElement(const QString& userId, IVideoContainer* view, const QString& deviceId);
    virtual void detachViewToElement(const QString& userId, IVideoContainer* view, const QString& deviceId);
    virtual void detachViewToElement(const QString& userId);
    virtual bool isLecturerView(const QString& userId) const;
    virtual int getViewCount() const { return m_viewCount; }
    virtual int getMaxViewsPerPage() const { return m_maxViewsPerPage; }
    virtual void setMaxViewsPerPage(int n) { m_maxViewsPerPage = n <= 0 ? 1 : n; }
    virtual void calculateMaxViewsPerPage(const QRect&) {}
    virtual void calculateElementRect() {}
    virtual bool isUserInShowing(const QString& userId, const QString& deviceId) const;
    virtual void updateElementsRect();
    virtual void setPageCount(int count) { m_pageCount = count; }

    const QList<IVideoElement>& elements() const { return m_elements; }
    QRect area() const { return m_rect; }

protected:
    void freeSlot(IVideoElement& e);
    void appendForView(const QString& userId, IVideoContainer* view, const QString& deviceId, int anchor);
    void removeMatching(const QString& userId, const QString& deviceId);

    QRect m_rect;
    int m_maxViewsPerPage = 4;
    int m_viewCount = 0;
    int m_pageCount = 1;
    int m_spacing = 0;
    float m_dpiScale = 1.0f;
    QList<IVideoElement> m_elements;
};

// Common to the strips and the float column: one new slot per tile, removal on detach.
class StripLayoutBase : public VideoViewLayout {
public:
    using VideoViewLayout::VideoViewLayout;
    void reInit() override;
    void resetElements() override { reInit(); }
    void onSizeChanged(const QRect& area) override;
    void detachViewToElement(const QString& userId, IVideoContainer* view, const QString& deviceId) override;
    using VideoViewLayout::detachViewToElement;
};

class ListOnTopLayout : public StripLayoutBase {
public:
    explicit ListOnTopLayout(float dpiScale = 1.0f, int perPage = 8);
    void attachViewToElement(const QString& userId, IVideoContainer* view, const QString& deviceId) override;
    void calculateMaxViewsPerPage(const QRect& area) override { m_rect = area; }
    void calculateElementRect() override;
};

class ListOnRightLayout : public ListOnTopLayout {
public:
    explicit ListOnRightLayout(float dpiScale = 1.0f, int perPage = 6);
    void calculateElementRect() override;
};

class FloatLayout : public StripLayoutBase {
public:
    explicit FloatLayout(float dpiScale = 1.0f, int perPage = 4);
    void onDpiChanged(float scale) override;
    void attachViewToElement(const QString& userId, IVideoContainer* view, const QString& deviceId) override;
    void calculateElementRect() override;
};

class GridLayout : public VideoViewLayout {
public:
    explicit GridLayout(float dpiScale = 1.0f, int perPage = 9);
    void reInit() override;
    void resetElements() override { reInit(); }
    void attachViewToElement(const QString& userId, IVideoContainer* view, const QString& deviceId) override;
    void detachViewToElement(const QString& userId, IVideoContainer* view, const QString& deviceId) override;
    void detachViewToElement(const QString& userId) override;
    void calculateElementRect() override;
    void updateElementsRect() override;

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    // Columns of a grid of `count` tiles.
    static int columnsFor(int count);

private:
    int m_rows = 1;
    int m_columns = 1;
};

class MeetingLayoutManager {
public:
    // gridPerPage: the configured tiles per page of the gallery.
    explicit MeetingLayoutManager(float dpiScale = 1.0f, int gridPerPage = 9);
    // Makes the four layouts afresh (the constructor's step).
    void loadLayout();
    VideoViewLayout* getLayoutByMode(int mode) const;
    void SetMaxViewsPerPage(int type, int maxNum);

private:
    std::map<int, std::unique_ptr<VideoViewLayout>> m_layouts;
    float m_dpiScale;
    int m_gridPerPage;
};

// The content rectangle of a w x h window: the whole window, or with keepRatio the centred 16:9
// rectangle (a difference below 2 pixels keeps the whole window in that direction).
QRect meetingContentRect(int w, int h, bool keepRatio);
