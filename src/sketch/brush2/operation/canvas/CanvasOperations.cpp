/*
 * Changes how a page is viewed by moving, zooming, turning or aligning its canvas. A preview step
 * shows its effect through the world's camera, and the final step resets that camera before it
 * changes the canvas. Moves and zooms take one of two paths: with getIsInfScreen they are held
 * within the border and reported to the notifier, otherwise they are applied as given and not
 * reported. The shared helpers return null or do nothing when a link from context to camera,
 * notifier or background page is absent.
 */
#include "brush2/operation/canvas/CanvasOperations.h"

#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/callback/BrushStateNotifyBiz.h"
#include "brush2/draw2d/BrushCanvas.h"
#include "brush2/shape/Shape2D.h"

namespace Brush2 {

namespace {

// Null when there is no context, page, world or camera; the operations then skip the preview but
// still carry out the final canvas change if there is a page.
gfx::Camera* cameraOf(BrushContext* context)
{
    Scene* page = context ? context->getScene() : nullptr;
    gfx::IWorld* world = page ? page->getWorld() : nullptr;
    return world ? world->getMainCamera() : nullptr;
}

BrushStateNotifyBiz* notifierOf(BrushContext* context)
{
    Scene* page = context ? context->getScene() : nullptr;
    return page ? page->getBrushStateNotifyBiz() : nullptr;
}

// The camera carries the background page too; its pictures are shifted back by the same
// amount during a preview so that the background stays where it is.
template <class F>
void eachBackgroundShape2D(BrushContext* context, F&& fn)
{
    Scene* page = context ? context->getScene() : nullptr;
    auto* view = page ? dynamic_cast<BrushView*>(page->getBrushView()) : nullptr;
    Scene* background = view ? view->getBgPage() : nullptr;
    std::vector<std::shared_ptr<Shape>>* shapes = background ? background->getShapes() : nullptr;
    if (!shapes) return;
    for (const std::shared_ptr<Shape>& shape : *shapes)
        if (auto* s2d = dynamic_cast<Shape2D*>(shape.get())) fn(*s2d);
}

// The view's top-left corner (a, b) and bottom-right corner (c, d) in canvas coordinates, next to
// the canvas border they are compared with.
struct Visible {
    float a, b, c, d, left, top, right, bottom;
};

Visible visible(const BrushCanvas& canvas)
{
    Visible v{};
    canvas.viewToCanvas(0, 0, &v.a, &v.b);
    canvas.viewToCanvas(canvas.getViewWidth(), canvas.getViewHeight(), &v.c, &v.d);
    canvas.getCanvasBorder(&v.left, &v.top, &v.right, &v.bottom);
    return v;
}

}  // namespace

void CanvasAlignOperation::reExec()
{
    Scene* page = m_context ? m_context->getScene() : nullptr;
    if (!page) return;
    page->getCanvas()->setAlignType(m_alignType);
    page->refresh();
}

gfx::Camera* CanvasMoveOperation::getMainCamera()
{
    return cameraOf(m_context);
}

// Moves first, then measures how far the view has passed the border and takes that part back. At
// scale 1, a move of 50 that leaves the view's left edge at -30 against a border of 0 is followed
// by -30, so 20 remains. The axes are handled separately, and an axis with no movement is not
// corrected.
void CanvasMoveOperation::doCanvasMove(BrushCanvas* canvas)
{
    canvas->postTranslate(m_moveX, m_moveY);
    const Visible v = visible(*canvas);
    if (m_moveX > 0 && v.a < v.left)
        canvas->getMatrix()->postTranslate(v.a - v.left, 0);
    else if (m_moveX < 0 && v.c > v.right)
        canvas->getMatrix()->postTranslate(v.c - v.right, 0);
    if (m_moveY > 0 && v.b < v.top)
        canvas->getMatrix()->postTranslate(0, v.b - v.top);
    else if (m_moveY < 0 && v.d > v.bottom)
        canvas->getMatrix()->postTranslate(0, v.d - v.bottom);
}

void CanvasMoveOperation::reExec()
{
    Scene* page = m_context ? m_context->getScene() : nullptr;
    if (!page) return;
    BrushCanvas* canvas = page->getCanvas();
    BrushStateNotifyBiz* notifier = notifierOf(m_context);
    const char* who = m_context->getContextId().c_str();
    gfx::Camera* camera = getMainCamera();
    if (!canvas->getIsInfScreen()) {
        // Each step of a gesture carries its whole move since the gesture began: a preview only
        // sets the camera, and the final step alone moves the canvas.
        if (m_isMoving) {
            if (camera) {
                camera->translate(m_moveX, m_moveY);
                eachBackgroundShape2D(m_context, [&](Shape2D& s) { s.moveComp(-m_moveX, -m_moveY); });
            }
            return;
        }
        // The preview's shift must go before the canvas takes the move, or the two would add up on
        // screen. The background's opposite shift is dropped with it.
        if (camera) {
            camera->resetModel();
            eachBackgroundShape2D(m_context, [](Shape2D& s) { s.resetComp(); });
        }
        canvas->postTranslate(m_moveX, m_moveY);
        page->refresh();
        return;
    }
    if (m_isMoving) {
        // The limits are tried out on a copy. Comparing where the canvas origin lands in the view
        // before and after gives the move that was really allowed: from 100 to 120 is 20, even if
        // 50 was asked for. The camera gets 20 and the background -20.
        BrushCanvas copy = *canvas;
        doCanvasMove(&copy);
        float x0, y0, x1, y1;
        canvas->canvasToView(0, 0, &x0, &y0);
        copy.canvasToView(0, 0, &x1, &y1);
        if (camera) {
            camera->translate(x1 - x0, y1 - y0);
            eachBackgroundShape2D(m_context, [&](Shape2D& s) { s.moveComp(-(x1 - x0), -(y1 - y0)); });
        }
        if (notifier) {
            float vx, vy;
            // The visible bottom-right corner is reported as a share of the canvas size: 1500 on a
            // canvas 1000 wide gives 1.5.
            copy.viewToCanvas(copy.getViewWidth(), copy.getViewHeight(), &vx, &vy);
            notifier->onCanvasMoved(who, x1 - x0, y1 - y0, vx / copy.getCanvasWidth(),
                                    vy / copy.getCanvasHeight(), true);
        }
        return;
    }
    if (camera) {
        camera->resetModel();
        eachBackgroundShape2D(m_context, [](Shape2D& s) { s.resetComp(); });
    }
    // The origin is read before and after the move, so the notifier receives the distance left
    // after the border correction, not the one requested.
    float x0, y0, x1, y1;
    canvas->canvasToView(0, 0, &x0, &y0);
    doCanvasMove(canvas);
    canvas->canvasToView(0, 0, &x1, &y1);
    if (notifier) {
        float vx, vy;
        canvas->viewToCanvas(canvas->getViewWidth(), canvas->getViewHeight(), &vx, &vy);
        notifier->onCanvasMoved(who, x1 - x0, y1 - y0, vx / canvas->getCanvasWidth(),
                                vy / canvas->getCanvasHeight(), false);
    }
    page->refresh();
}

gfx::Camera* CanvasZoomOperation::getMainCamera()
{
    return cameraOf(m_context);
}

// Uses m_scaleX for both axes; m_scaleY plays no part here. Limiting overwrites m_scaleX, so
// getScaleX afterwards returns the factor that was applied.
void CanvasZoomOperation::doCanvasZoom(BrushContext* context, BrushCanvas* canvas)
{
    const float s = canvas->getScaleX();
    BrushGlobalProperty* global = context ? context->getGlobalProperty() : nullptr;
    if (global) {
        // The limits hold for the resulting scale, not for the factor: at scale 2 with a maximum
        // of 4, a factor of 3 is cut to 2. Without global properties there is no limit.
        if (s * m_scaleX < global->minScale)
            m_scaleX = global->minScale / s;
        else if (s * m_scaleX > global->maxScale)
            m_scaleX = global->maxScale / s;
    }
    canvas->postScale(m_scaleX, m_scaleX, m_anchorX, m_anchorY);
    const Visible v = visible(*canvas);
    // A zoom can uncover either side whatever its direction, so both are checked. When both lie
    // outside, the left edge, and likewise the top edge below, is the one corrected.
    if (v.a < v.left)
        canvas->getMatrix()->postTranslate(v.a - v.left, 0);
    else if (v.c > v.right)
        canvas->getMatrix()->postTranslate(v.c - v.right, 0);
    if (v.b < v.top)
        canvas->getMatrix()->postTranslate(0, v.b - v.top);
    else if (v.d > v.bottom)
        canvas->getMatrix()->postTranslate(0, v.d - v.bottom);
    // The camera's pivot is in view pixels while the anchor is a fraction of the view: 0.5 on a
    // width of 800 is 400. The background gets the inverse factor about the same pivot, so 2 is
    // balanced by 0.5.
    if (m_isScaling) {
        if (gfx::Camera* camera = getMainCamera()) {
            // Set, not added to, and kept apart from a turn previewed in the same gesture.
            const float px = m_anchorX * canvas->getViewWidth(), py = m_anchorY * canvas->getViewHeight();
            camera->scale(m_scaleX, m_scaleX, px, py);
            const float back = 1 / m_scaleX;
            eachBackgroundShape2D(context, [&](Shape2D& s) { s.scaleComp(back, back, px, py); });
        }
    }
}

void CanvasZoomOperation::reExec()
{
    Scene* page = m_context ? m_context->getScene() : nullptr;
    if (!page) return;
    BrushCanvas* canvas = page->getCanvas();
    BrushStateNotifyBiz* notifier = notifierOf(m_context);
    if (!canvas->getIsInfScreen()) {
        // As for a move: a preview carries the whole zoom of its gesture and only sets the camera.
        gfx::Camera* camera = getMainCamera();
        if (m_isScaling) {
            // The background needs the inverse of both factors, so a zero in either one skips the
            // preview.
            if (camera && m_scaleX != 0 && m_scaleY != 0) {
                const float px = m_anchorX * canvas->getViewWidth(), py = m_anchorY * canvas->getViewHeight();
                camera->scale(m_scaleX, m_scaleY, px, py);
                eachBackgroundShape2D(m_context,
                                      [&](Shape2D& s) { s.scaleComp(1 / m_scaleX, 1 / m_scaleY, px, py); });
            }
            return;
        }
        if (camera) {
            camera->resetModel();
            eachBackgroundShape2D(m_context, [](Shape2D& s) { s.resetComp(); });
        }
        // On this path the two axes keep their own factors, and neither the scale limits nor the
        // border applies.
        canvas->postScale(m_scaleX, m_scaleY, m_anchorX, m_anchorY);
        page->refresh();
        return;
    }
    if (m_isScaling) {
        BrushCanvas copy = *canvas;
        // With m_isScaling set, this call also sets the camera. The copy supplies the limited
        // scale for the report, and the page is not refreshed.
        doCanvasZoom(m_context, &copy);
        if (notifier) notifier->onCanvasChanged(copy.getScaleX(), true);
        return;
    }
    if (gfx::Camera* camera = getMainCamera()) {
        camera->resetModel();
        eachBackgroundShape2D(m_context, [](Shape2D& s) { s.resetComp(); });
    }
    // m_isScaling is false here, so the camera stays as just reset and the canvas alone carries
    // the zoom.
    doCanvasZoom(m_context, canvas);
    page->refresh();
    if (notifier) notifier->onCanvasChanged(canvas->getScaleX(), false);
}

gfx::Camera* CanvasRotateOperation::getMainCamera()
{
    return cameraOf(m_context);
}

// Treats both kinds of canvas alike, does not shift the background and reports nothing to the
// notifier.
void CanvasRotateOperation::reExec()
{
    Scene* page = m_context ? m_context->getScene() : nullptr;
    if (!page) return;
    gfx::Camera* camera = getMainCamera();
    BrushCanvas* canvas = page->getCanvas();
    if (m_isRotating) {
        // Only the picture turns while the gesture lasts; the canvas takes the final step.
        if (camera)
            camera->rotate(m_degrees, m_anchorX * canvas->getViewWidth(), m_anchorY * canvas->getViewHeight());
        return;
    }
    // Removes the previewed turn first; otherwise it would show on top of the turn the canvas is
    // about to take.
    if (camera) camera->resetModel();
    if (m_rotateAroundAnchor)
        canvas->postRotate(m_degrees, m_anchorX, m_anchorY);
    else
        canvas->postRotate(m_degrees);
    // With m_refresh off the canvas is turned but the page is not refreshed here, which leaves
    // that to the caller.
    if (m_refresh) page->refresh();
}

}  // namespace Brush2
