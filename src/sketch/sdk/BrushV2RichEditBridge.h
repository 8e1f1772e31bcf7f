#pragma once

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <memory>
#include <mutex>

#include "icore/RichEdit.h"
#include "sdk/BrushV2RichEditDelegate.h"
#include "sdk/BrushV2TextMarker.h"
#include "sdk/SketchExport.h"

// The core's editor and editor factory for one drawing window. The core calls it on the render
// thread; it drives the overlay on the main queue and never waits for that queue from another
// thread (the main thread may itself be waiting for the render thread). Queued work holds the
// bridge by shared ownership and the text shape by (business id, page id, shape id).
class MacRichEditBridge : public Brush2::AbsRichEdit,
                          public Brush2::AbsRichEditBuilder,
                          public std::enable_shared_from_this<MacRichEditBridge> {
public:
    MacRichEditBridge(QWidget* nativeView, bool flag);
    ~MacRichEditBridge() override;

    // Main thread.
    void setDelegrate(std::shared_ptr<BrushV2RichEditDelegate> delegate);
    std::shared_ptr<BrushV2RichEditDelegate> getDelegate() const;
    // Attaches the installed overlay to the window once (main thread).
    void attachOverlay();

    Brush2::AbsRichEdit* create(void* nativeView, bool wordWrap) override;
    void free(Brush2::AbsRichEdit* edit) override;
    Brush2::AbsRichEdit* getCurrentAbsRichEdit() override { return this; }

    void onShow(Brush2::ITextShape* shape, int minWidth) override;
    void onUpdate(Brush2::ITextShape*, int) override {}
    void onHide(Brush2::ITextShape* shape, bool update) override;
    // On the main thread it reads the overlay; elsewhere it answers the text captured on the
    // main thread when the last edit ended.
    gfx::TextMarker getTextMarker() override;
    void setOverLineColor(unsigned int color, bool selected) override;
    void setUnderLineColor(unsigned int color, bool selected) override;
    void setStrikeThroughColor(unsigned int color, bool selected) override;
    void setBackgroundColor(unsigned int color, bool selected) override;

    // The shape's text as the overlay is given it: sizes in points, runs as the core counts them.
    static std::shared_ptr<BrushV2TextMarker> toOverlayMarker(const gfx::TextMarker& marker);
    // The overlay's text back in the core's form: sizes in pixels, runs counted from 1.
    static gfx::TextMarker fromOverlayMarker(const BrushV2TextMarker* marker);
    // An overlay frame in points back to view pixels, each value truncated.
    static QRect toPixels(const QRectF& frame, float scale);

private:
    gfx::TextMarker readOverlay();
    void postToMain(std::function<void(MacRichEditBridge&)> fn);

    QPointer<QWidget> m_nativeView;
    std::shared_ptr<BrushV2RichEditDelegate> m_delegate;
    BrushV2RichEditDelegate* m_attached = nullptr;
    mutable std::mutex m_markerMutex;
    gfx::TextMarker m_lastMarker;
};
