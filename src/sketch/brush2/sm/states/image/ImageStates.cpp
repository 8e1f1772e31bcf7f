/*
 * Places pictures, backgrounds and mask pictures on a page and changes the addresses of pictures
 * already there. ImageState turns placing events into a DrawImageOperation or finds an existing
 * picture by id, and it accepts fewer addresses when the event source is not local.
 * ImageMaskLayerState remembers the mask operations it pushed under a page id, so the next set can
 * undo them and an image name can find them again. Both states return the one they were given.
 */
#include "brush2/sm/states/image/ImageStates.h"

#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/operation/creation/ShapeOperations.h"
#include "brush2/shape/ImageShape.h"
#include "brush2/shape/PageImages.h"
#include "brush2/sm/states/LivePages.h"
#include "brush2/sm/states/StateEvents.h"

namespace Brush2 {

// Searching backwards from position 0 can match only at the very start, so a scheme further inside
// the text does not count. The comparison is case-sensitive and an empty address fails.
bool ImageState::isNetworkUrl(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

std::string ImageState::loggable(const std::string& url)
{
    // "a.png?k=1#t" becomes "a.png"; with neither sign present the search yields npos and substr
    // keeps the whole text.
    return url.substr(0, url.find_first_of("?#"));
}

void ImageState::place(BrushContext* context, Event* event, bool onBackgroundPage)
{
    BrushContext* target = context;
    // From here on the id check, z-order, canvas size and operation all use the target, so none of
    // them may go back to `context`. If there is no background page or it has no local context,
    // nothing is placed.
    if (onBackgroundPage) {
        auto* view = dynamic_cast<BrushView*>(context->getScene()->getBrushView());
        Scene* bg = view ? view->getBgPage() : nullptr;
        target = bg ? bg->getLocalContext() : nullptr;
        if (!target) return;
    }
    auto* shapes = eventOf<Shape2dEvent>(*this, event);
    if (!shapes || shapes->getShapes().size() == 0) return;
    Shape2dInfo& info = shapes->getShapes()[0];
    const bool local = m_eventSource == EVENT_SOURCE_LOCAL;
    std::string url = info.getUrl();
    if (url.empty() && local) url = std::string("file://") + info.getPath();
    // A peer's address is fetched, never opened on this machine's disk: the picture waits
    // for the address the sender's upload reports (1044).
    if (!local && !isNetworkUrl(url)) {
        if (!url.empty())
            BrushLog::w(NAME, "ImageState::triggerEvent dropped a non-network url = %s", loggable(url).c_str());
        // Placement continues with an empty address, because the shape must exist under the
        // sender's id when 1044 looks it up.
        url.clear();
    }
    const std::string id = local ? "" : info.getName();
    Scene* page = target->getScene();
    // Ids are the key for later lookups, so a repeated event must not put a second shape under the
    // same one.
    if (!local && page->findShape(id)) {
        BrushLog::e(NAME, "ImageState::triggerEvent refused picture: shapeId = %s exists", id.c_str());
        return;
    }
    const bool background = shapes->getBackground();
    int layer = 1, z = 0;
    BrushGlobalProperty* global = target->getGlobalProperty();
    // A background takes a fixed place, z 10 on layer 0, after removeShape(1004); other pictures
    // request a level from the page's z-order manager.
    if (background) {
        page->removeShape(1004);
        layer = 0;
        z = 10;
    } else if (global && global->shape2dInBgLayer) {
        layer = 0;
        z = page->getZOrderManager()->requestLevel(effects::LayerLevel(10)) & 0xFFFF;
    } else {
        // The mask keeps the low 16 bits of the level: 66547 (0x103F3) would become 1011 (0x03F3).
        z = page->getZOrderManager()->requestLevel(effects::LayerLevel(1010)) & 0xFFFF;
    }
    BrushCanvas* canvas = page->getCanvas();
    const float w = canvas->getCanvasWidth(), h = canvas->getCanvasHeight();
    // Corners arrive as fractions of the canvas: a start x of 0.25 on a canvas 800 wide is 200.
    // The null id of a local picture leaves the naming to the operation.
    auto op = std::make_shared<DrawImageOperation>(
        target, Point(info.getStartX() * w, info.getStartY() * h), Point(info.getEndX() * w, info.getEndY() * h),
        local ? nullptr : id.c_str(), z, background, layer, url, local, local);
    target->pushOperation(op);
    BrushLog::w("", "ImageState::triggerEvent url = %s", loggable(url).c_str());
    std::shared_ptr<Shape> shape = op->getShape();
    if (!shape) return;
    // `info` refers to the entry inside the event, so the new id is written into the event itself;
    // a board handling it as non-local reads its id from that same name.
    if (local) info.setName(shape->getShapeId().c_str());
    if (!background) shape->onShapeChanged(5, true, target->getContextId().c_str());
}

// Placing goes through place, 1044 and 6025 address an existing picture, and 1043 only stores an
// address. Of the two updates, 1044 sets the address directly on the shape, while 6025 pushes an
// operation.
State* ImageState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    if (!context || !event) return current;
    const int code = event->getEventType();
    const bool local = m_eventSource == EVENT_SOURCE_LOCAL;
    if (code == 7101 || code == 6044) {
        place(context, event, code == 6044);
    } else if (code == 1044 || code == 6025) {
        auto* tool = eventOf<ToolEvent>(*this, event);
        if (!tool) return current;
        // A std::string must not be built from a null pointer, so missing texts become empty ones.
        const std::string a = tool->getAdditional() ? tool->getAdditional() : "";
        const std::string b = tool->getAdditional2() ? tool->getAdditional2() : "";
        // The two codes carry the same pair in opposite order: 1044 has the address first and the
        // id second, 6025 the id first.
        const std::string& id = code == 1044 ? b : a;
        const std::string& url = code == 1044 ? a : b;
        if (!local && !isNetworkUrl(url)) {
            BrushLog::w(NAME, "ImageState::triggerEvent refused image url = %s", loggable(url).c_str());
            return current;
        }
        auto image = std::dynamic_pointer_cast<ImageShape>(context->getScene()->findShape(id));
        // An unknown id and a shape that is no picture both end here, since the cast gives null
        // for either.
        if (!image) return current;
        if (code == 1044)
            image->setImageURL(url, false);
        else
            context->pushOperation(std::make_shared<UpdateImageOperation>(context, image, url));
    } else if (code == 1043) {
        auto* tool = eventOf<ToolEvent>(*this, event);
        if (!tool) return current;
        const std::string url = tool->getAdditional() ? tool->getAdditional() : "";
        if (!local && !isNetworkUrl(url)) {
            BrushLog::w(NAME, "ImageState::triggerEvent refused image url = %s", loggable(url).c_str());
            return current;
        }
        m_imageUrl = url;
    }
    return current;
}

ImageMaskLayerState::~ImageMaskLayerState()
{
    // The map owns its infos through raw pointers; deleting one also drops its share in the
    // operations.
    for (auto& [id, info] : m_sceneMaskLayerInfos) delete info;
}

SceneMaskLayerInfo* ImageMaskLayerState::getSceneMaskLayerInfo(int pageId)
{
    // The reference points into the map: a page seen for the first time gets a null slot, which
    // the next line fills. The caller must not delete the result, and it is valid only until the
    // page's entry is dropped.
    SceneMaskLayerInfo*& info = m_sceneMaskLayerInfos[pageId];
    if (!info) info = new SceneMaskLayerInfo();
    return info;
}

void ImageMaskLayerState::dropDeletedPages(SceneCallback* view)
{
    std::unordered_map<int, Scene*> live;
    // Without a page list nothing may be dropped, or the empty map would make every page look
    // deleted.
    if (!livePages(view, live)) return;
    for (auto it = m_sceneMaskLayerInfos.begin(); it != m_sceneMaskLayerInfos.end();) {
        if (live.count(it->first)) {
            ++it;
            continue;
        }
        delete it->second;
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
        it = m_sceneMaskLayerInfos.erase(it);
    }
}

State* ImageMaskLayerState::triggerEvent(BrushContext* context, State* current, Event* event)
{
    if (!context || !event) return current;
    // This has to come before the stored operations are touched, as both branches below reach into
    // their shapes.
    dropDeletedPages(context->getScene()->getSceneCallback());
    if (event->getEventType() == 7100) {
        auto* shapes = dynamic_cast<Shape2dEvent*>(event);
        if (!shapes) return current;
        SceneMaskLayerInfo* info = getSceneMaskLayerInfo(event->getSceneId());
        // The old set is undone and then forgotten, so a later event cannot undo it twice. An
        // event with no pictures therefore just removes the masks.
        for (const auto& op : info->operations) op->unExec();
        info->operations.clear();
        Scene* page = context->getScene();
        const int base = page->getZOrderManager()->getLevel(effects::LayerLevel(50));
        const float w = page->getCanvas()->getCanvasWidth(), h = page->getCanvas()->getCanvasHeight();
        BVector<Shape2dInfo>& pictures = shapes->getShapes();
        for (int j = 0; j < pictures.size(); ++j) {
            Shape2dInfo& d = pictures[static_cast<unsigned>(j)];
            // Pictures stack in list order: with a base of 50, three of them get 50, 51 and 52.
            // Only the first one gets the true flag.
            auto op = std::make_shared<DrawImageMaskLayerOperation>(
                context, Point(d.getStartX() * w, d.getStartY() * h), Point(d.getEndX() * w, d.getEndY() * h),
                base + j, d, j == 0);
            context->pushOperation(op);
            info->operations.push_back(op);
        }
        BrushLog::w(NAME, "ImageMaskLayerState::triggerEvent type = MASK_LAYER_INFO sceneId = %d shape count = %d",
                    page->getSceneId(), pictures.size());
    } else if (event->getEventType() == 6016) {
        auto* tool = dynamic_cast<ToolEvent*>(event);
        if (!tool || !tool->getAdditional() || !*tool->getAdditional()) return current;
        const std::string name = tool->getAdditional();
        BrushLog::w(NAME, "ImageMaskLayerState::triggerEvent type = LOCAL_MASK_LAYER_UPDATE  name = %s", name.c_str());
        // The event names an image and no page, so the masks of all remembered pages are searched
        // and each match is reloaded.
        for (auto& [id, info] : m_sceneMaskLayerInfos)
            for (const auto& op : info->operations)
                if (auto* mask = dynamic_cast<ImageMaskLayerShape*>(op->getShape().get()))
                    if (mask->getImageName() == name) {
                        mask->updateImage();
                        mask->rebuild();
                    }
    }
    return current;
}

}  // namespace Brush2
