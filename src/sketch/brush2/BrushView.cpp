/*
 * Runs one shared drawing board. Host input is stamped, copied and posted to the render thread,
 * where triggerEvent picks a page, maps view to canvas coordinates, lets the page handle the event
 * and calls saveHistory. That rescales it to shares of the slide and stages a copy in an outbox,
 * which io tasks drain into the history lists and the send channel. Received units come the other
 * way: screenNetUnit filters, triggerEventFromNet batches, doNetEvent applies. m_mutex guards
 * pages and is re-entered by nested calls; the recognizer, network gate, lists and outbox have
 * mutexes of their own.
 */
#include "brush2/BrushView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <utility>
#include <vector>

#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/SceneManager.h"
#include "brush2/biz/ResourceCacheManager.h"
#include "brush2/event/ProtoEventHelper.h"
#include "brush2/gesture/Recognizer.h"
#include "brush2/io/BrushFileManager.h"
#include "brush2/io/BrushOperationThread.h"
#include "brush2/render/RenderThread.h"
#include "brush2/shape/Shape.h"
#include "brush2/shape/Shape2D.h"
#include "common/JsonUtils.h"
#include "common/UUID.h"
#include "graphics/IBrushGraphicsBuilder.h"
#include "graphics/effects/misc/IScreenShot.h"
#include "icore/BrushLog.h"
#include "icore/Window.h"

namespace Brush2 {

namespace {

const char* kTag = "BrushView";
// How long a host's synchronous query waits for the render thread before it answers busy.
constexpr std::chrono::seconds kQueryWait(3);

// A monotonic clock, so a change of the system's wall time cannot make event times jump; the
// constructor keeps one reading as m_startTime and later readings are taken relative to it.
int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Both ends belong to the range: 2001 and 2998 are pointer codes, 2000 and 2999 are not.
bool isPointerCode(int code)
{
    return code >= 2001 && code <= 2998;
}
// 6044 also lies in the local-only range, so saveHistory returns before rescaling it and names
// just 7100 and 7101 there, while the mapping on the way in covers all three.
bool isPictureCode(int code)
{
    return code == 7100 || code == 7101 || code == 6044;
}

bool finite(float v)
{
    return std::isfinite(v);
}

// Events the state list keeps (the latest setting per parameter, page operations, mask pictures).
bool isStateListCode(int code)
{
    return code == TOOL_SET_PARAMS || code == 7100 || code == 1027 || code == 1028 || code == 1029 ||
           code == 1060 || code == 1061;
}

// The arc command (1055) carries its centre ("x", "y") and sizes ("w", "h") in its JSON text: fn
// rewrites the four when all are numbers.
void mapArc(ToolEvent* tool, const std::function<void(float& x, float& y, float& w, float& h)>& fn)
{
    const char* text = tool ? tool->getAdditional() : nullptr;
    if (!text || !*text) return;
    rapidjson::Document doc;
    JsonUtils::strToJson(text, doc);
    if (!doc.IsObject()) return;
    // HasMember comes first because reading an absent member of a rapidjson object is an error,
    // not an empty value.
    auto num = [&](const char* k) { return doc.HasMember(k) && doc[k].IsNumber(); };
    if (num("x") && num("y") && num("w") && num("h")) {
        float x = doc["x"].GetFloat(), y = doc["y"].GetFloat(), w = doc["w"].GetFloat(), h = doc["h"].GetFloat();
        fn(x, y, w, h);
        doc["x"].SetFloat(x);
        doc["y"].SetFloat(y);
        doc["w"].SetFloat(w);
        doc["h"].SetFloat(h);
    }
    // Runs for any JSON object, also when one of the four is absent or not a number: fn is then
    // skipped and the text is merely serialised again.
    tool->setAdditional(JsonUtils::jsonToStr(doc).c_str());
}

}  // namespace

// Shared by both directions: saveHistory stops these codes from being stored or sent, while
// screenNetUnit and doNetEvent refuse them when they arrive from a peer. A new query code has to
// be covered here to get all three checks.
bool isLocalOnlyCode(int code)
{
    // Queries answer the asking host only: sent on, they would answer every peer's host too.
    return code == TOOL_GET_DATA || code == TOOL_PAGE_INFO || code == TOOL_SCREENSHOT ||
           code == TOOL_GET_PROPERTY || (code >= 4001 && code <= 4004) || (code >= 6000 && code <= 6999);
}

BrushView::BrushView(std::string uuid, int businessId, bool synergy, IBrushSendChannel* sendChannel)
    : m_businessId(businessId),
      m_uuid(uuid.empty() ? utils::UUID::randomStr() : std::move(uuid)),
      m_synergy(synergy),
      m_curMode(TOOL_FREE_LINE, 0, 0, 0, 0, "", nullptr),
      m_sendChannel(sendChannel),
      m_startTime(steadyMs()),
      m_taskQueue(std::make_unique<TaskQueue<std::function<void()>>>(1000))
{
    // The notifier is set up before the first addScene below, which already reports a page change
    // through it.
    m_stateNotifyBiz.init(m_synergy, m_uuid);
    m_mouseHitCallback = std::make_unique<BrushMouseHitCallback>(this);
    // The background page takes id -1, which no page of the list ever has.
    m_sceneIdBuilder = -1;
    m_bgPage = new Scene(m_uuid, this);
    // Page ids for the list start afresh here, after the background page took its own, and reset()
    // restarts them in the same way.
    resetSceneIdBuilder();
    // With no pages yet, number 1 is past the end of the list, so addScene appends the page and
    // also makes it the current, visible one.
    addScene(1, EVENT_SOURCE_LOCAL);
    addStateManager(m_uuid);
    // A first value, the whole canvas, so that saveHistory has an area to divide by;
    // updateSlideSize replaces it once the view has a size.
    m_slideCanvasRect = {0, 0, m_canvas.getCanvasWidth(), m_canvas.getCanvasHeight()};
    eventHistory.set_versioncode(1);
    eventHistory.set_contextid(m_uuid);
    m_globalStateMachine = GlobalStateMachine::create();
    BrushLog::w(kTag, "BrushView create uuid = %s time:2022-9-29", m_uuid.c_str());
}

BrushView::~BrushView()
{
    BrushLog::w(kTag, "BrushView destory");
    // What was saved before the view went and the io thread has not reached yet still goes out,
    // ahead of the offline notice: the view's io tasks do nothing once it is gone.
    for (;;) {
        {
            // The lock covers just the look at the queue. runSaveTask locks the same mutex itself,
            // so it is called after this block has let go.
            std::lock_guard outbox(m_outboxMutex);
            if (m_outbox.empty()) break;
        }
        runSaveTask();
    }
    // The offline notice goes out before the view mutex is taken: the registry lock it may take
    // comes first everywhere else.
    {
        Event offline(NET_EVENT_OFFLINE);
        offline.setContextId(m_uuid.c_str());
        offline.setBusinessId(m_businessId);
        BrushProto::Event message;
        // Sent directly, not staged: a staged event depends on an io task, and those do nothing
        // once the weak reference to the view has expired.
        ProtoEventHelper::getInstance()->toProtoEvent(&offline, &message, true);
        send(m_businessId, "", &message);
    }
    // Captures still waiting for a frame never get one: their callers hear so now, not never.
    for (OffScreenBean& bean : std::exchange(m_offScreenBeans, {}))
        if (bean.callback) bean.callback(false, bean.path);
    std::lock_guard lock(m_mutex);
    for (auto& [id, p] : properties) delete p;
    properties.clear();
    for (auto& [id, m] : m_stateManagers) delete m;
    m_stateManagers.clear();
    delete m_bgPage;
    m_bgPage = nullptr;
    for (Scene* page : m_pages) delete page;
    m_pages.clear();
    m_curScene = nullptr;
    // The screenshot object goes while its builder still stands. If a merge still holds it, its
    // deleter keeps the builder alive for as long as that takes.
    setScreenShot(nullptr);
    delete m_resourceCacheManager;
    m_resourceCacheManager = nullptr;
    m_globalStateMachine.reset();
    clearSnapshotCache();
    {
        std::lock_guard recognizer(m_recognizerMutex);
        delete m_recognizer;
        m_recognizer = nullptr;
    }
    if (m_taskQueue) m_taskQueue->quit();
    m_taskQueue.reset();
    m_graphicsBuilder = nullptr;
    // Builders go after the pages, the screenshot slot and the texture cache, since those use what
    // a builder made over its world. The retired ones go with it, as no shape is left that was
    // drawn with them.
    m_builderOwner.reset();
    m_retiredBuilders.clear();
    std::lock_guard outbox(m_outboxMutex);
    // Staged entries hold raw pointers. Whatever was staged after the first loop found the queue
    // empty is freed here by hand, without being sent.
    for (auto& entry : m_outbox) delete entry.event;
    m_outbox.clear();
}

// Frees nothing, it only raises the flag. takeNetBatch looks at it before each unit and leaves the
// rest of its batch unapplied.
void BrushView::destroy()
{
    m_isDestroyed = true;
}

// Wraps work for another thread without prolonging the view's life while it waits in a queue. The
// strong reference is taken when the task runs and lasts until fn returns, so the view cannot go
// in the middle of fn; if it went earlier, the task does nothing.
std::function<void()> BrushView::weakTask(std::function<void(BrushView&)> fn)
{
    std::weak_ptr<BrushView> weak = m_weakSelf;
    return [weak, fn = std::move(fn)] {
        if (auto self = weak.lock()) fn(*self);
    };
}

// ---- pages -------------------------------------------------------------------------------

Scene* BrushView::addScene(int pageNo, tagEventSource source)
{
    // reset() and gotoPage() arrive here with the mutex already held, so it has to be one the same
    // thread can lock again.
    std::lock_guard lock(m_mutex);
    const int count = static_cast<int>(m_pages.size());
    BrushLog::w(kTag, "Brush2::BrushView::addScene pageNo = %d, count = %d", pageNo, count);
    if (pageNo < 1) {
        BrushLog::e(kTag, "Brush2::BrushView::addScene error pageNo = %d, curPage = %d, count = %d", pageNo,
                    m_curPage, count);
        return nullptr;
    }
    if (count >= kMaxPages) {
        BrushLog::e(kTag, "Brush2::BrushView::addScene refused: %d pages already", count);
        return nullptr;
    }
    // A new page holds the local context only: a participant's comes when its first unit reaches
    // the page, so pages made by a peer's switch cost no context of the others.
    if (!newPageIdLeft() || !contextsLeft(1, "page")) return nullptr;
    auto* page = new Scene(m_uuid, this);
    page->init();
    page->updateViewSize(m_viewWidth, m_viewHeight, m_viewRatio);
    // A number past the end appends at the end: page 9 asked of 3 pages becomes page 4. Within the
    // list the new page goes before the one holding that number. With page 2 current, an insert at
    // 2 moves the current number to 3, and m_curScene stays the same page.
    if (pageNo > count) {
        if (count == 0) {
            m_curPage = 1;
            m_curScene = page;
            page->setVisible(true);
        }
        m_pages.push_back(page);
    } else {
        m_pages.insert(m_pages.begin() + (pageNo - 1), page);
        if (m_curPage >= pageNo) ++m_curPage;
    }
    // Reported even when the current page did not move, because the page count did.
    m_stateNotifyBiz.onPageChanged(m_curPage, static_cast<int>(m_pages.size()), source);
    return page;
}

// Brings the board back to one empty page while the participants stay known: their ids are
// collected first, and each gets a fresh state machine and a fresh property set. Begins a catch-up
// in triggerEventNotInState.
void BrushView::reset(tagEventSource source)
{
    std::lock_guard lock(m_mutex);
    // Events staged before this point carry the old count. With 4 staged and 5 current,
    // runSaveTask still sends the event but keeps it out of both lists, which by then describe the
    // new board.
    ++m_resets;
    std::vector<std::string> ids;
    for (auto& [id, m] : m_stateManagers) {
        ids.push_back(id);
        delete m;
    }
    m_stateManagers.clear();
    for (const std::string& id : ids) m_stateManagers[id] = StateManager::create(id);
    // A canvas step still previewed (a hand tool or gesture cut off by the reset) lives only in the
    // camera and the background's offsets, and the new machines never make it final.
    if (gfx::IWorld* world = getWorld())
        if (gfx::Camera* camera = world->getMainCamera()) camera->resetModel();
    if (m_bgPage)
        for (const std::shared_ptr<Shape>& shape : *m_bgPage->getShapes())
            if (auto* picture = dynamic_cast<Shape2D*>(shape.get())) picture->resetComp();
    for (Scene* page : m_pages) delete page;
    m_pages.clear();
    m_curScene = nullptr;
    // Captures asked of the pages just emptied answer now, as a deleted page's do: the new first
    // page takes the old one's id and would be captured in its place, reported as done.
    std::vector<OffScreenBean> captures = std::exchange(m_offScreenBeans, {});
    // The queue was emptied by the exchange before the callbacks run, so a callback that asks for
    // another capture does not alter the vector being walked.
    for (OffScreenBean& bean : captures)
        if (bean.callback) bean.callback(false, bean.path);
    resetSceneIdBuilder();
    addScene(1, source);
    // Page ids start again: the resident window the cache keeps named the pages just deleted,
    // ids the new pages take again.
    if (m_resourceCacheManager && m_curScene)
        m_resourceCacheManager->updateCachePage({m_bgPage->getSceneId(), m_curScene->getSceneId()});
    // Replaced after the new page was made, so whatever was registered while building it is
    // dropped as well. Pointers got earlier from getContextProperty are dead from here on.
    for (auto& [id, p] : properties) delete p;
    properties.clear();
    for (const std::string& id : ids) properties[id] = new BrushProperty();
    // The histories went with the pages: the host's undo and redo must not stay lit.
    reportUndoState();
    // runSaveTask changes these lists under the same mutex, without the view mutex, so holding
    // m_mutex is not enough.
    std::lock_guard lists(m_listMutex);
    eventHistory.Clear();
    // What late joiners are brought to described the board just emptied; a replay or an opened
    // file keeps its own again as it is applied.
    stateEvents.clear();
    // The index holds iterators into stateEvents and must be emptied with it, or the next setting
    // would erase through a dead one.
    m_settingIndex.clear();
}

// Either pointer may be null when the caller wants just the other number.
bool BrushView::pageInfo(int* curPage, int* pageCount)
{
    if (curPage) *curPage = m_curPage;
    if (pageCount) *pageCount = static_cast<int>(m_pages.size());
    return true;
}

// Page numbers count from 1. Zero, negative numbers such as the -1 used for window input, and
// numbers past the end give nullptr, which triggerEvent takes to mean the current page.
Scene* BrushView::getPage(int pageNo)
{
    if (pageNo < 1 || pageNo > static_cast<int>(m_pages.size())) return nullptr;
    return m_pages[pageNo - 1];
}

// Compares pointers and answers 0, which is no page number, for a page outside the list, the
// background page included.
int BrushView::getPageNo(Scene* page)
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == page) return static_cast<int>(i) + 1;
    return 0;
}

bool BrushView::addPage(int pageNo, tagEventSource source)
{
    return addScene(pageNo, source) != nullptr;
}

// The current page cannot be deleted; the caller has to go to another one first. That is why
// m_curScene needs no change here.
bool BrushView::delPage(int pageNo, tagEventSource source)
{
    std::lock_guard lock(m_mutex);
    const int count = static_cast<int>(m_pages.size());
    BrushLog::w(kTag, "Brush2::BrushView::delPage pageNo = %d, count = %d", pageNo, count);
    if (pageNo < 1 || pageNo == m_curPage || pageNo > count) {
        BrushLog::e(kTag, "Brush2::BrushView::delPage error pageNo = %d, curPage = %d, count = %d", pageNo,
                    m_curPage, count);
        return false;
    }
    Scene* page = m_pages[pageNo - 1];
    // A page handling the event that asks for its own deletion (a peer's or a file's unit on
    // that page) would be freed under the event's feet.
    if (page->isHandlingEvent()) {
        BrushLog::e(kTag, "Brush2::BrushView::delPage error pageNo = %d handles the event", pageNo);
        return false;
    }
    m_pages.erase(m_pages.begin() + (pageNo - 1));
    delete page;
    // Deleting a page before the current one moves its number down: page 2 deleted while on 4
    // leaves the same page current as 3. This follows the erase, so the report below gives the new
    // number with the new count.
    if (pageNo < m_curPage) --m_curPage;
    m_stateNotifyBiz.onPageChanged(m_curPage, static_cast<int>(m_pages.size()), source);
    return true;
}

// Makes the pages that are missing up to the number asked for, then switches. Answers false when
// already there, so a repeated request causes no report or animation.
bool BrushView::gotoPage(int pageNo, bool animation, tagEventSource source)
{
    std::lock_guard lock(m_mutex);
    BrushLog::w(kTag, "Brush2::BrushView::gotoPage isRemote = %s pageNo = %d, count = %d",
                source == EVENT_SOURCE_NET ? "true" : "false", pageNo, static_cast<int>(m_pages.size()));
    if (pageNo < 1 || pageNo == m_curPage || pageNo > kMaxPages) return false;
    // From 2 pages, going to 5 makes 3, 4 and 5, with one report each. If a limit refuses one on
    // the way, those already made stay and the current page is unchanged.
    while (static_cast<int>(m_pages.size()) < pageNo)
        if (!addPage(static_cast<int>(m_pages.size()) + 1, source)) return false;
    // A remote switch in synergy makes the pages but leaves this participant where it is.
    if (source == EVENT_SOURCE_NET && m_synergy) return true;
    const int previous = m_curPage;
    Scene* page = m_pages[pageNo - 1];
    m_curPage = pageNo;
    if (m_curScene) m_curScene->setVisible(false);
    m_curScene = page;
    page->setVisible(true);
    m_stateNotifyBiz.onPageChanged(m_curPage, static_cast<int>(m_pages.size()), source);
    // Each page has its own canvas and so its own zoom: the host is told the scale of the page now
    // shown, and the undo state is refreshed for it just below.
    m_stateNotifyBiz.onCanvasChanged(page->getCanvas()->getScaleX(), false);
    page->refreshUndoRedoClean();
    // The current page is already the target at this point. The animation only needs the number
    // left behind, and turns both pages visible in turn as it draws.
    if (animation) startPageAnimation(previous, pageNo);
    if (m_resourceCacheManager) {
        // Textures are wanted for the background, this page and its direct neighbours. At either
        // end of the list getPage answers null and the window is one entry shorter.
        std::vector<int> window{m_bgPage->getSceneId(), page->getSceneId()};
        if (Scene* before = getPage(pageNo - 1)) window.push_back(before->getSceneId());
        if (Scene* after = getPage(pageNo + 1)) window.push_back(after->getSceneId());
        m_resourceCacheManager->updateCachePage(window);
    }
    return true;
}

// The copy lands directly behind its source and stays hidden; the view does not move to it.
bool BrushView::copyPage(int pageNo, tagEventSource source)
{
    std::lock_guard lock(m_mutex);
    Scene* page = getPage(pageNo);
    if (!page) {
        BrushLog::e(kTag, "Brush2::BrushView::copyPage error scene = nullptr pageNo = %d", pageNo);
        return false;
    }
    if (static_cast<int>(m_pages.size()) >= kMaxPages) {
        BrushLog::e(kTag, "Brush2::BrushView::copyPage refused: %d pages already",
                    static_cast<int>(m_pages.size()));
        return false;
    }
    // A clone costs as many contexts as its source holds, so that number is asked for, not the
    // single one a new page needs.
    if (!newPageIdLeft() || !contextsLeft(page->getContextCount(), "page copy")) return false;
    Scene* copy = page->clone();
    copy->setVisible(false);
    m_pages.insert(m_pages.begin() + pageNo, copy);
    // Looked up again because the insert may have shifted the current page: copying page 1 while
    // on 3 puts the same page at 4.
    m_curPage = getPageNo(m_curScene);
    m_stateNotifyBiz.onPageChanged(m_curPage, static_cast<int>(m_pages.size()), source);
    return true;
}

bool BrushView::movePage(int from, int to, tagEventSource)
{
    std::lock_guard lock(m_mutex);
    const int count = static_cast<int>(m_pages.size());
    if (count == 1 || from < 1 || to < 1 || from == to || from > count || to > count) {
        BrushLog::e(kTag,
                    "Brush2::BrushView::movePage error beforePageNo = %d, afterPageNo = %d pageCount = %d",
                    from, to, count);
        return false;
    }
    Scene* page = m_pages[from - 1];
    m_pages.erase(m_pages.begin() + (from - 1));
    // `to` is the place in the finished order, counted after the page was taken out. In A B C a
    // move from 1 to 3 gives B C A; with number 2 current, the page shown changes from B to C.
    m_pages.insert(m_pages.begin() + (to - 1), page);
    // The number stays current; whichever page now holds it is shown.
    Scene* now = m_pages[m_curPage - 1];
    if (now != m_curScene) {
        if (m_curScene) m_curScene->setVisible(false);
        now->setVisible(true);
        m_curScene = now;
    }
    return true;
}

// Finds a page by its id, which stays the same when page numbers shift. Only the list is searched,
// so the background page's id gives nullptr.
Scene* BrushView::getPageWithId(int id)
{
    for (Scene* page : m_pages)
        if (page->getSceneId() == id) return page;
    return nullptr;
}

std::shared_ptr<Shape> BrushView::findShape(int pageId, const std::string& shapeId)
{
    Scene* page = getPageWithId(pageId);
    return page ? page->findShape(shapeId) : nullptr;
}

void BrushView::startPageAnimation(int previous, int)
{
    // An animation still running is ended first, or its camera offset and clipping would carry
    // over into the new one.
    if (m_isPageAnimating) endPageAnimation();
    m_pageAnimStart = std::chrono::steady_clock::now();
    m_pageAnimFromPage = previous;
    m_isPageAnimating = true;
    BrushLog::w(kTag, "startPageAnimation");
}

// Also the way to cut an animation short. Undoes what the drawing passes left on the camera and in
// the pages' visibility.
void BrushView::endPageAnimation()
{
    m_isPageAnimating = false;
    if (gfx::IWorld* world = getWorld())
        if (gfx::Camera* camera = world->getMainCamera()) {
            camera->resetScissor();
            camera->resetModel();
        }
    // The old page is hidden before the current one is shown: if both are the same page by now, it
    // ends up visible. The number may no longer name a page, hence the check.
    if (Scene* from = getPage(m_pageAnimFromPage)) from->setVisible(false);
    if (m_curScene) m_curScene->setVisible(true);
    BrushLog::w(kTag, "endPageAnimation");
}

// ---- contexts ----------------------------------------------------------------------------

BrushProperty* BrushView::addContextProperty(std::string contextId)
{
    // An id already known keeps its set, so contexts registering the same participant from several
    // pages share one set of tool settings. The view owns the object; callers must not delete it.
    auto it = properties.find(contextId);
    if (it != properties.end()) return it->second;
    auto* p = new BrushProperty();
    properties.emplace(std::move(contextId), p);
    return p;
}

void BrushView::delContextProperty(std::string contextId)
{
    auto it = properties.find(contextId);
    if (it == properties.end()) return;
    delete it->second;
    properties.erase(it);
}

// Falls back for an unknown id: first to the local participant's set, then to the first in the
// map. Null comes back only when there is none at all, so a caller may be handed another
// participant's settings.
BrushProperty* BrushView::getContextProperty(std::string contextId)
{
    auto it = properties.find(contextId);
    if (it != properties.end()) return it->second;
    BrushLog::e(kTag, "BrushView::getContextProperty return null  contextId = %s properties.size() = %d",
                contextId.c_str(), static_cast<int>(properties.size()));
    auto local = properties.find(m_uuid);
    if (local != properties.end()) return local->second;
    return properties.empty() ? nullptr : properties.begin()->second;
}

StateManager* BrushView::getStateManager(std::string contextId)
{
    auto it = m_stateManagers.find(contextId);
    return it == m_stateManagers.end() ? nullptr : it->second;
}

// True means the participant has a state machine, whether made now or before; false means just
// that the limit is reached. The known id is checked first, so those already in are unaffected by
// a full table.
bool BrushView::addStateManager(const std::string& contextId)
{
    if (m_stateManagers.count(contextId)) return true;
    if (m_stateManagers.size() >= kMaxContexts) {
        BrushLog::e(kTag, "BrushView: participant %s refused, %zu participants already", contextId.c_str(),
                    m_stateManagers.size());
        return false;
    }
    m_stateManagers[contextId] = StateManager::create(contextId);
    return true;
}

// Refuses once the id counter stands at the largest int, since taking another id would overflow
// it.
bool BrushView::newPageIdLeft() const
{
    if (m_sceneIdBuilder < std::numeric_limits<int>::max()) return true;
    BrushLog::e(kTag, "BrushView: page refused, no page id left");
    return false;
}

// Counts contexts on the listed pages only; the background page is left out. One participant with
// contexts on 3 pages counts 3 times.
size_t BrushView::pageContextCount() const
{
    size_t count = 0;
    for (const Scene* page : m_pages) count += page->getContextCount();
    return count;
}

// The limit itself may be reached, just not passed: with one place left, 1 more is accepted and 2
// are refused. `what` serves the log line alone.
bool BrushView::contextsLeft(size_t more, const char* what) const
{
    const size_t count = pageContextCount();
    if (count + more <= kMaxPageContexts) return true;
    BrushLog::e(kTag, "BrushView: %s refused, %zu page contexts and %zu more would pass %zu", what, count, more,
                kMaxPageContexts);
    return false;
}

bool BrushView::addParticipant(const std::string& contextId)
{
    std::lock_guard lock(m_mutex);
    return addStateManager(contextId);
}

// Looks for an existing context before asking for room, so a participant already on the page goes
// on drawing when the board is full. Null means there was no room for a new one.
BrushContext* BrushView::contextOn(Scene* page, const std::string& contextId)
{
    std::lock_guard lock(m_mutex);
    if (BrushContext* context = page->getContext(contextId)) return context;
    if (!contextsLeft(1, "a participant's context")) return nullptr;
    return page->addContext(contextId);
}

// ---- threads -----------------------------------------------------------------------------

namespace {
// The posts of gesture callbacks, held while the thread feeding the recognizer holds its lock.
thread_local std::vector<std::function<void()>>* t_heldPosts = nullptr;

// Puts the previous list back when it ends, so a hold inside another hold returns to the outer one
// instead of turning holding off.
struct HoldPosts {
    explicit HoldPosts(std::vector<std::function<void()>>* into) : outer(std::exchange(t_heldPosts, into)) {}
    ~HoldPosts() { t_heldPosts = outer; }
    std::vector<std::function<void()>>* outer;
};
}  // namespace

// While a HoldPosts stands on this thread the work goes into its list and nothing enters the
// render queue; handleMotionEvent posts it later. On other threads t_heldPosts is their own, so
// they are not affected.
void BrushView::post(std::function<void()> fn)
{
    if (t_heldPosts) return t_heldPosts->push_back(std::move(fn));
    RenderThread::get()->post(std::move(fn));
}

void BrushView::setCallback(BrushCallback* callback)
{
    m_callback.store(callback);
    // Pages belong to the render thread; the view is found again there by its business id.
    auto hand = [callback](BrushView& view) {
        if (Scene* page = view.getCurScene()) page->setCallback(callback);
    };
    // On the render thread the pages can be reached directly, so the callback takes effect before
    // this returns; from elsewhere it arrives with the posted task.
    if (RenderThread::get()->isRenderThread()) return hand(*this);
    RenderThread::get()->post([id = getBusinessId(), hand] {
        if (std::shared_ptr<BrushView> view = SceneManager::getInstance()->getBrushView(id)) hand(*view);
    });
}

void BrushView::postIo(std::function<void()> fn)
{
    BrushThreadManager::getIoThread()->post(std::move(fn));
}

void BrushView::wakeUp()
{
    RenderThread::get()->wakeUp();
}

void BrushView::requestRender()
{
    RenderThread::get()->requestRender();
}

void BrushView::update()
{
    draw(0);
}

// Tells whether nothing waits for a further frame: no page animation, capture, replay, opening,
// screenshot work or queued task. The replay check can itself end a stalled replay, so this is not
// a pure query.
bool BrushView::isQuiet()
{
    std::lock_guard lock(m_mutex);
    if (m_isPageAnimating || !m_offScreenBeans.empty() || isSyncingHistory() || isOpeningPorject()) return false;
    if (m_screenShot && (m_screenShot->isBusy() || m_screenShot->isPickColoring())) return false;
    return !m_taskQueue || m_taskQueue->size() == 0;
}

void BrushView::run()
{
    std::function<void()> task;
    // Takes tasks until the queue is empty, including those a task adds as it runs. The size is
    // checked before pop, so an empty queue is not popped.
    while (m_taskQueue && m_taskQueue->size() > 0 && m_taskQueue->pop(task)) {
        if (task) task();
    }
}

// Decides who gets this frame. A page animation draws it alone; next, an offscreen capture may
// take it; during a replay or an opening nothing is drawn and queued tasks wait. Only then do the
// tasks run and the pages draw.
void BrushView::draw(float dt)
{
    std::lock_guard lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    // On its last step the animation cleans up and answers false, so the same frame goes on and
    // draws the page in its normal place.
    if (m_isPageAnimating && doPageAnimation(now)) return;
    if (hookRenderOffscreen()) return;
    if (isSyncingHistory() || isOpeningPorject()) return;
    run();
    if (gfx::IWorld* world = getWorld()) {
        const int w = static_cast<int>(m_viewWidth), h = static_cast<int>(m_viewHeight);
        if (m_screenShot && !m_screenShot->isPickColoring()) world->requestOffscreenLayerSize(w, h);
        world->setOffscreenLayerProject(0, 0, w, h);
        world->setRenderTarget(m_window && m_window->getTransparentWindow() == 2 ? gfx::SCREEN_OFFSCREEN
                                                                                 : gfx::SCREEN_WINDOW);
    }
    // The background is drawn first so that the page's shapes lie over it; updateFrame then closes
    // the frame for both.
    if (m_bgPage) m_bgPage->draw(dt);
    if (m_curScene) m_curScene->draw(dt);
    if (gfx::IWorld* world = getWorld()) world->updateFrame();
}

bool BrushView::doPageAnimation(std::chrono::steady_clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    gfx::IWorld* world = getWorld();
    if (!world) return false;
    // Microseconds, so the slide lasts 200 ms. In a view 1000 high, 50 ms gives progress 0.25 and
    // an offset of 250.
    const double total = 200000;
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - m_pageAnimStart).count();
    const double progress = elapsed > total ? 1.0 : static_cast<double>(elapsed) / total;
    const float offset = m_viewHeight * static_cast<float>(progress);
    // The end is handled before the camera is touched, so no clipping or offset is set up that
    // nobody would take back.
    if (progress >= 1) {
        endPageAnimation();
        return false;
    }
    // If the number left behind names no page any more, the current page stands in and both passes
    // draw it.
    Scene* old = getPage(m_pageAnimFromPage);
    if (!old) old = m_curScene;
    gfx::Camera* camera = world->getMainCamera();
    if (!camera || !m_curScene) return false;
    const float w = static_cast<float>(static_cast<int>(m_viewWidth));
    const float h = m_viewHeight;
    // Each half is a pass with an updateFrame of its own, because the clipping and camera offset
    // set just before it apply to the whole world. Visibility is switched so that one page shows
    // per pass.
    auto drawOld = [&] {
        old->setVisible(true);
        if (m_curScene != old) m_curScene->setVisible(false);
        old->draw(0);
        world->updateFrame();
    };
    auto drawNew = [&] {
        if (m_curScene != old) old->setVisible(false);
        m_curScene->setVisible(true);
        m_curScene->draw(0);
        world->updateFrame();
    };
    if (m_pageAnimFromPage < m_curPage) {
        // Forward: the old page slides up and out, the new one comes in from below.
        camera->setScissor(0, 0, w, static_cast<float>(static_cast<int>(h - offset)));
        camera->translate(0, -offset);
        drawOld();
        camera->setScissor(0, static_cast<float>(static_cast<int>(h - offset)), w,
                           static_cast<float>(static_cast<int>(h)));
        camera->translate(0, h - offset);
        drawNew();
    } else {
        // Backward, with the directions turned: at an offset of 250 in a height of 1000 the old
        // page moves by 250 and the new one by -750, one view height apart. The old page is drawn
        // unclipped and the new one goes over the strip it has uncovered.
        camera->resetScissor();
        camera->translate(0, offset);
        drawOld();
        camera->setScissor(0, 0, w, static_cast<float>(static_cast<int>(offset)));
        camera->translate(0, -(h - offset));
        drawNew();
    }
    return true;
}

void BrushView::setDevicePPI(float ppi)
{
    m_devicePPI = ppi;
    // The log gives the length of 10 pixels in millimetres as a plausibility check: at 254 ppi it
    // says 1 mm.
    BrushLog::w(kTag, "setDevicePPI 10px=%fmm", static_cast<double>(10.0f / ppi * 25.4f));
}

void BrushView::setMaskLayerImageDir(std::string& dir)
{
    BrushFileManager::getInstance()->setMaskLayerImageDir(dir);
}

// Null until a builder is installed and again after it is taken away, so callers check before
// using the world.
gfx::IWorld* BrushView::getWorld()
{
    return m_graphicsBuilder ? m_graphicsBuilder->getWorld() : nullptr;
}

// Hands out a share, not a bare pointer: a merge that took it can go on with the object even if
// setScreenShot replaces it meanwhile.
std::shared_ptr<IScreenShot> BrushView::ScreenShotSlot::get()
{
    std::lock_guard lock(mutex);
    return shot;
}

void BrushView::setScreenShot(IScreenShot* shot)
{
    std::shared_ptr<IScreenShot> old, owned;
    // The deleter carries a share of the current builder, so the builder outlives the screenshot
    // object it made. This is why m_builderOwner has to be set before a new one is installed.
    if (shot) owned.reset(shot, [builder = m_builderOwner](IScreenShot* s) {
        (void)builder;
        delete s;
    });
    {
        std::lock_guard lock(m_screenShotSlot->mutex);
        // `old` is declared outside this block, so when it is the last share the object is
        // destroyed after the slot's mutex is let go.
        old = std::exchange(m_screenShotSlot->shot, owned);
    }
    m_screenShot = shot;
    // `old` goes here, or with the last merge that still holds it.
}

void BrushView::setGraphicsBuilder(effects::IBrushGraphicsBuilder* builder)
{
    // Effects of the builder that goes are let go with it.
    // The view owns its builder. One replaced stays until the view goes: the shapes drawn before,
    // and those the undo lists hold, keep what it made over its world (a stroke's path).
    if (builder != m_graphicsBuilder) {
        // Done while the old builder is still installed and owned, since the effects to be dropped
        // came from it.
        for (Scene* page : m_pages) page->dropEffects();
        if (m_bgPage) m_bgPage->dropEffects();
        std::shared_ptr<effects::IBrushGraphicsBuilder> owner;
        // One installed again is taken back from the retired ones, never owned twice.
        auto back = std::find_if(m_retiredBuilders.begin(), m_retiredBuilders.end(),
                                 [builder](const auto& b) { return b.get() == builder; });
        if (back != m_retiredBuilders.end()) {
            owner = std::move(*back);
            m_retiredBuilders.erase(back);
        } else if (builder) {
            owner.reset(builder);
        }
        // The builder going out is put with the retired ones only after the incoming one was taken
        // from that list, so the search cannot confuse the two.
        if (m_builderOwner) m_retiredBuilders.push_back(std::move(m_builderOwner));
        m_builderOwner = std::move(owner);
    }
    m_graphicsBuilder = builder;
    // The screenshot object reads the old builder's world: it goes with it.
    setScreenShot(nullptr);
    if (!builder) {
        // So does the texture cache.
        delete m_resourceCacheManager;
        m_resourceCacheManager = nullptr;
        return;
    }
    // Also reached when the same builder is set again: ownership is then untouched, but the
    // screenshot object and the texture cache are made anew.
    setScreenShot(builder->newScreenShot());
    delete m_resourceCacheManager;
    m_resourceCacheManager = new ResourceCacheManager(builder->getWorld());
    // A new cache knows no pages, so it is given the background and the current page at once;
    // gotoPage adds the neighbours at the next switch.
    m_resourceCacheManager->updateCachePage({m_bgPage->getSceneId(), m_curScene->getSceneId()});
}

// ---- view size and slide -----------------------------------------------------------------

void BrushView::updateViewSize(float width, float height, float ratio)
{
    // Sizes below one pixel or not finite are refused outright because later steps divide by them.
    // A bad ratio is only replaced by 1, so the size still takes effect.
    if (!finite(width) || !finite(height) || !(width >= 1) || !(height >= 1)) {
        BrushLog::e(kTag, "BrushView::updateViewSize refused %f x %f", width, height);
        return;
    }
    if (!finite(ratio) || !(ratio > 0)) ratio = 1;
    std::lock_guard lock(m_mutex);
    // Exact comparison is meant: a repeated notice of the same size must not fail the queued
    // export tiles below.
    if (width == m_viewWidth && height == m_viewHeight && ratio == m_viewRatio) return;
    // A change of ratio alone keeps the queued tiles, as their cut depends on width and height.
    if (width != m_viewWidth || height != m_viewHeight) {
        // Page-export tiles still queued were cut for the old size, and would be placed for the
        // new one: the merged picture would be wrong and reported as saved.
        std::vector<OffScreenBean> stale;
        for (auto it = m_offScreenBeans.begin(); it != m_offScreenBeans.end();) {
            if (it->screenshotType == 2 && it->tileIndex > 0) {
                stale.push_back(std::move(*it));
                it = m_offScreenBeans.erase(it);
            } else {
                ++it;
            }
        }
        for (OffScreenBean& bean : stale)
            if (bean.callback) bean.callback(false, bean.path);
    }
    // The view's own canvas comes first, because updateSlideSize reads the new view and canvas
    // sizes from it. The pages and the background follow with the same numbers.
    m_canvas.updateViewSize(width, height);
    m_viewWidth = width;
    m_viewHeight = height;
    m_viewRatio = ratio;
    updateSlideSize(width, height);
    BrushLog::w(kTag, "update view size:(%f,%f,%f), canvas size:(%f, %f)\n", width, height, ratio,
                m_canvas.getCanvasWidth(), m_canvas.getCanvasHeight());
    for (Scene* page : m_pages) page->updateViewSize(width, height, ratio);
    m_bgPage->updateViewSize(width, height, ratio);
    m_canvas.resetViewSizeChangeScale();
}

// Switches from full view to a slide area. Only the proportion of width to height has a lasting
// effect: updateSlideSize centres the slide and overwrites x and y. Before the view has a size the
// rectangle is kept as given, and fitted when updateViewSize brings one.
void BrushView::setSlideSize(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0) {
        BrushLog::e(kTag, "BrushView::setSlideSize refused %d x %d", width, height);
        return;
    }
    std::lock_guard lock(m_mutex);
    m_isSlide = true;
    m_slideRect = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                   static_cast<float>(height)};
    updateSlideSize(m_viewWidth, m_viewHeight);
}

void BrushView::updateSlideSize(float width, float height)
{
    if (!(width > 0) || !(height > 0)) return;
    const float vw = m_canvas.getViewWidth(), vh = m_canvas.getViewHeight();
    const float cw = m_canvas.getCanvasWidth(), ch = m_canvas.getCanvasHeight();
    // Without a slide the whole canvas is the area, so the shares saveHistory sends are shares of
    // the canvas.
    if (!m_isSlide) {
        m_slideRect = {0, 0, vw, vh};
        m_slideCanvasRect = {0, 0, cw, ch};
        return;
    }
    // The slide keeps its aspect, fitted into the view and centred.
    const float rView = width / height, rSlide = m_slideRect.width / m_slideRect.height;
    float w, h;
    // A 4:3 slide in a 1920 x 1080 view is narrower than the view (1.33 against 1.78): height 1080
    // is kept, the width becomes 1440 and x becomes 240.
    if (rSlide > rView) {
        w = width;
        h = width / rSlide;
    } else {
        w = height * rSlide;
        h = height;
    }
    const float x = (width - w) / 2, y = (height - h) / 2;
    // Factors from view pixels to canvas units. With a canvas 3840 wide over that 1920 view, sx is
    // 2 and the slide lies at 480 with a width of 2880.
    const float sx = cw / vw, sy = ch / vh;
    // Both rectangles are replaced together or not at all. saveHistory divides by the canvas one,
    // so it must have a finite size above zero.
    if (!(w * sx > 0) || !(h * sy > 0) || !finite(w * sx) || !finite(h * sy)) {
        BrushLog::e(kTag, "BrushView: slide of no size, kept the previous one");
        return;
    }
    m_slideRect = {x, y, w, h};
    m_slideCanvasRect = {x * sx, y * sy, w * sx, h * sy};
}

// Set on the view's canvas, each listed page and the background together, since saveHistory
// measures by the view's canvas while motionViewToCanvas uses the page's own.
void BrushView::setInfScreen(bool on)
{
    std::lock_guard lock(m_mutex);
    m_canvas.setInfScreen(on);
    for (Scene* page : m_pages) page->getCanvas()->setInfScreen(on);
    m_bgPage->getCanvas()->setInfScreen(on);
}

// A refused value leaves the limit in force. The two limits are checked apart, so of a pair from
// LOCAL_SCALE_LIMITS one can take effect while the other is refused.
void BrushView::setMinScale(float value)
{
    if (!finite(value) || !(value > 0)) {
        BrushLog::e(kTag, "BrushView::setMinScale refused %f", value);
        return;
    }
    std::lock_guard lock(m_mutex);
    m_globalProperty.minScale = value;
}

void BrushView::setMaxScale(float value)
{
    if (!finite(value) || !(value > 0)) {
        BrushLog::e(kTag, "BrushView::setMaxScale refused %f", value);
        return;
    }
    std::lock_guard lock(m_mutex);
    m_globalProperty.maxScale = value;
}

// ---- window ------------------------------------------------------------------------------

void BrushView::bindWindow(gfx::IWindow* window)
{
    if (!window) return;
    // One window at a time: the second is refused and the first stays bound until unbindWindow,
    // which also takes its listeners off.
    if (m_window) {
        BrushLog::e(kTag, "BrushView::bindWindow(id:%d, hwnd:%p), but current bind hwnd:%p", m_businessId,
                    window->getWindowId(), m_window->getWindowId());
        return;
    }
    BrushLog::w(kTag, "BrushView::bindWindow(id:%d, hwnd:%p, transmode:%d)", m_businessId,
                window->getWindowId(), window->getTransparentWindow());
    // The binding is recorded before updateViewSize and the listeners, so that work they start
    // already finds the window.
    m_window = window;
    updateViewSize(static_cast<float>(window->getWidth()), static_cast<float>(window->getHeight()),
                   window->getHiDpiRatio());
    // The window can outlive the view and keeps these callbacks, so they hold a weak reference and
    // do nothing once the view is gone.
    std::weak_ptr<BrushView> weak = m_weakSelf;
    window->setMotionEventCallback([weak](gfx::IWindow*, gfx::WindowMotionEvent& e) {
        auto self = weak.lock();
        if (!self) return;
        MotionEvent motion(EventType(e.eventType), static_cast<float>(e.x), static_cast<float>(e.y),
                           e.pointId, 0, 0);
        self->sendMotionEvent(&motion, -1);
    });
    window->setTransparentCallback([weak](gfx::IWindow*, bool transparent) {
        auto self = weak.lock();
        if (!self || !transparent) return;
        // A temporary on the stack is enough, because postToolEvent copies the event before it
        // posts.
        ToolEvent temp(LOCAL_TEMP_1, -1, -1, 0, 0, nullptr, nullptr);
        self->postToolEvent(&temp, -1);
    });
    window->addSizeChangeListener([](gfx::IWindow*) { RenderThread::get()->postUpdateSize(); });
    window->addCloseListener([weak](gfx::IWindow* w) {
        auto self = weak.lock();
        if (!self) return;
        // Closing is only noted here and carried out on the render thread, which owns the binding
        // and the world. The task holds a weak reference too, as the view may go while it waits.
        self->post([weak, w] {
            auto view = weak.lock();
            // A window unbound since (and maybe deleted) is not touched: the host may delete it
            // once unbound, and this thread owns the binding.
            if (!view || view->m_window != w) return;
            BrushLog::e(kTag, "BrushView::windowCloseListener(id:%d, hwnd:%p)", view->m_businessId,
                        w->getWindowId());
            if (gfx::IWorld* world = view->getWorld()) world->unbindWindow();
            w->cleanCloseListener();
            w->cleanHideListener();
            w->cleanSizeChangeListener();
        });
    });
    window->addHideListener([weak](gfx::IWindow* w, bool visible) {
        auto self = weak.lock();
        if (!self) return;
        if (!visible) {
            ToolEvent hide(LOCAL_SHOW_TEXT_SHAPE, -1, -1, 0, 0, nullptr, nullptr);
            self->postToolEvent(&hide, -1);
        }
        BrushLog::d(kTag, "BrushView::windowHideListener(id:%d, hwnd:%p) visible = %s", self->m_businessId,
                    w->getWindowId(), visible ? "true" : "false");
    });
    window->addFocusChangeListener([weak](gfx::IWindow*, bool focused) {
        BrushLog::d(kTag, "BrushView::focusChangeListener %s n = %ld", focused ? "true" : "false",
                    weak.use_count());
    });
    // Only a BaseBrushWindow supplies text editors. For other windows the builder is left unset,
    // and unbindWindow then has no editor to send back.
    if (auto* brushWindow = dynamic_cast<BaseBrushWindow*>(window)) {
        brushWindow->bindView(this);
        m_richEditViewBuilder = brushWindow->getRichEditViewBuilder();
    }
}

void BrushView::unbindWindow()
{
    if (!m_window) return;
    BrushLog::d(kTag, "BrushView::unbindWindow(id:%d, hwnd:%p)", m_businessId, m_window->getWindowId());
    // A text being edited holds an editor of this window's pool: it goes back there now, or a
    // window bound later would take it into its own pool and show it. Closed unsaved, as before
    // an opened project: the editor's text is read later on the main thread, when the window
    // (and the text it showed) may be gone, and an empty read would delete the shape.
    if (m_richEditViewBuilder) {
        ToolEvent close(LOCAL_SHOW_TEXT_SHAPE, 1, -1, 0, 0, nullptr, nullptr);
        // Runs at once instead of being posted, because the editor has to be back before the lines
        // below let the window go.
        triggerEvent(&close, -1);
    }
    m_richEditViewBuilder = nullptr;
    if (auto* brushWindow = dynamic_cast<BaseBrushWindow*>(m_window)) brushWindow->unbindView();
    m_window->setTransparentCallback({});
    m_window->setMotionEventCallback({});
    m_window->cleanCloseListener();
    m_window->cleanHideListener();
    m_window->cleanSizeChangeListener();
    m_window->cleanFocusChangeListener();
    // Cleared last. A close task still waiting in the render queue compares its window with this
    // pointer and, finding it changed, leaves the window alone.
    m_window = nullptr;
}

bool BrushView::setCanvasScreen(int rows, int columns, int showIndex)
{
    if (rows <= 0 || columns <= 0) {
        BrushLog::e(kTag, "BrushView::setCanvasScreen refused %d rows, %d columns", rows, columns);
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_canvas.setScreenCount(rows, columns, showIndex);
    for (Scene* page : m_pages) page->getCanvas()->setScreenCount(rows, columns, showIndex);
    m_bgPage->getCanvas()->setScreenCount(rows, columns, showIndex);
    // The lower zoom limit follows the grid, by the larger share: 2 rows and 3 columns give
    // max(0.5, 0.33) = 0.5. This replaces a limit set earlier through setMinScale.
    m_globalProperty.minScale = std::max(1.0f / rows, 1.0f / columns);
    return true;
}

// ---- event entry -------------------------------------------------------------------------

int64_t BrushView::getCurrentEventTime() const
{
    // An installed clock takes precedence; otherwise the time is in milliseconds since the view
    // was made. The replay stall check reads the same clock.
    return m_clock ? m_clock() : steadyMs() - m_startTime;
}

namespace {
// Cut to 32 bits before it is widened again, so the value is the same whether long has 32 or 64
// bits. In milliseconds that range lasts about 24 days.
long stamp(int64_t t)
{
    return static_cast<int32_t>(t);
}
}  // namespace

int BrushView::sendMotionEvent(MotionEvent* event, int)
{
    if (!event) return -1;
    return handleMotionEvent(*event);
}

// Gives the pointer to the gesture recognizer if one exists and some gesture is enabled, and
// answers with its result. Otherwise the pointer itself is posted to the render thread, and -1
// says that no gesture took it.
int BrushView::handleMotionEvent(MotionEvent event)
{
    event.setEventTime(stamp(getCurrentEventTime()));
    // What the gestures post waits until the lock is let go: a full render queue would
    // hold this thread with the lock while a gesture switch on the render thread waits for it.
    std::vector<std::function<void()>> held;
    int result = 0;
    bool fed = false;
    {
        // The switch command sets the switches on the render thread under this lock.
        std::lock_guard lock(m_recognizerMutex);
        const BrushGlobalProperty& g = m_globalProperty;
        if (m_recognizer &&
            (g.enableDraw || g.enableTranslate || g.enableScale || g.enableRotate || g.enableMultiFinger)) {
            // Between here and the end of the block, post() on this thread collects into `held`;
            // the collected work goes out below in the order it was made.
            HoldPosts hold(&held);
            result = m_recognizer->addPoint(event);
            fed = true;
        }
    }
    for (auto& fn : held) post(std::move(fn));
    if (fed) return result;
    auto copy = std::make_shared<MotionEvent>(event);
    post(weakTask([copy](BrushView& view) { view.triggerEvent(copy.get()); }));
    return -1;
}

// Copies the event, so the caller may free or reuse its own on return. The task holds the view
// strongly, unlike the weakTask posts of other events: a tool command that got this far is still
// carried out if the host lets go of the view meanwhile.
void BrushView::postToolEvent(ToolEvent* event, int pageNo)
{
    if (!event) return;
    std::shared_ptr<BrushView> self = m_weakSelf.lock();
    // The strong reference needs a shared owner. Once the last one is gone the event is dropped,
    // and its result callback is not called here.
    if (!self) {
        BrushLog::w(kTag, "BrushView::postToolEvent error : strongSelf == null");
        return;
    }
    const int code = event->getEventType();
    if (code == TOOL_SET_PARAMS)
        BrushLog::w(kTag,
                    "BrushView::postToolEvent eventType = %d intData1 = %d intData2 = 0x%x floatData1 = %f "
                    "floatData2 = %f",
                    code, event->getIntData1(), event->getIntData2(), event->getFloatData1(),
                    event->getFloatData2());
    else if (code != LOCAL_CANVAS_MOVE)
        BrushLog::w(kTag,
                    "BrushView::postToolEvent eventType = %d intData1 = %d intData2 = %d floatData1 = %f "
                    "floatData2 = %f",
                    code, event->getIntData1(), event->getIntData2(), event->getFloatData1(),
                    event->getFloatData2());
    if (code == NET_EVENT_HISTORY_BEGIN || code == NET_EVENT_HISTORY_END) {
        // Marked as posted: the host hands its catch-up over right after, before the render
        // thread reaches the marker.
        std::lock_guard gate(m_netGateMutex);
        m_hostReplay = code == NET_EVENT_HISTORY_BEGIN;
    }
    auto copy = std::make_shared<ToolEvent>(*event);
    copy->setEventTime(stamp(getCurrentEventTime()));
    post([self, copy, pageNo] { self->triggerEvent(copy.get(), pageNo); });
}

// Wraps the plain callback and its pointer for the event's result. userData is passed through
// untouched, so the caller has to keep it valid until the callback has run.
void BrushView::postToolEvent(EventType type, int intData1, int intData2, float floatData1, float floatData2,
                              const char* additional, const char* additional2, void* userData,
                              void (*callback)(BrushResult*, void*), int pageNo)
{
    ToolEvent event(type, intData1, intData2, floatData1, floatData2, additional, additional2);
    if (callback) event.setResultCallback([callback, userData](BrushResult* r) { callback(r, userData); });
    postToolEvent(&event, pageNo);
}

void BrushView::postKeyEvent(KeyEvent* event, int pageNo)
{
    if (!event) return;
    BrushLog::w(kTag, "BrushView::postKeyEvent eventType = %d", event->getEventType());
    auto copy = std::make_shared<KeyEvent>(*event);
    copy->setEventTime(stamp(getCurrentEventTime()));
    post(weakTask([copy, pageNo](BrushView& view) { view.triggerEvent(copy.get(), pageNo); }));
}

void BrushView::postKeyEvent(EventType type, int pageNo)
{
    KeyEvent event(type);
    event.setEventTime(stamp(getCurrentEventTime()));
    postKeyEvent(&event, pageNo);
}

void BrushView::postDragEvent(DragEvent* event, int pageNo)
{
    if (!event) return;
    auto copy = std::make_shared<DragEvent>(*event);
    copy->setEventTime(stamp(getCurrentEventTime()));
    post(weakTask([copy, pageNo](BrushView& view) { view.triggerEvent(copy.get(), pageNo); }));
}

void BrushView::postShape2dEvent(Shape2dEvent* event, int pageNo)
{
    if (!event) return;
    auto copy = std::make_shared<Shape2dEvent>(*event);
    copy->setEventTime(stamp(getCurrentEventTime()));
    post(weakTask([copy, pageNo](BrushView& view) {
        const int count = view.getPageCount();
        // A picture may name a page that does not exist yet. With 2 pages and number 4, pages 3
        // and 4 are made first. Beyond kMaxPages, or when a page is refused, triggerEvent finds no
        // such page and uses the current one.
        if (pageNo > count && pageNo <= kMaxPages) {
            BrushLog::w(kTag,
                        "BrushView::postShape2dEvent pageNo(%d) > pageSize(%d) auto create page - start",
                        pageNo, count);
            while (view.getPageCount() < pageNo)
                if (!view.addPage(view.getPageCount() + 1, EVENT_SOURCE_LOCAL)) break;
            BrushLog::w(kTag, "BrushView::postShape2dEvent auto create page - end");
        }
        view.triggerEvent(copy.get(), pageNo);
    }));
}

BrushResult BrushView::sendEventObtainResult(Event* event, int pageNo)
{
    if (!event || !isBinding()) return {};
    // On the render thread the query runs directly: posted, it would wait for a task that cannot
    // start until the wait is over.
    if (std::this_thread::get_id() == RenderThread::get()->getThreadId())
        return triggerEventObtainReslut(event, pageNo);
    auto promise = std::make_shared<std::promise<BrushResult>>();
    std::future<BrushResult> future = promise->get_future();
    // The task works on a copy it shares, as the caller's event may be gone when the query runs
    // after the wait has given up.
    std::shared_ptr<Event> clone(event->obtain());
    std::shared_ptr<BrushView> self = m_weakSelf.lock();
    if (!self) return {};
    post([self, clone, promise, pageNo] {
        promise->set_value(self->triggerEventObtainReslut(clone.get(), pageNo));
    });
    // The host's UI waits here: a render thread stuck in a long frame must not freeze it.
    if (future.wait_for(kQueryWait) != std::future_status::ready) {
        // The posted task is not withdrawn. It still runs later and sets the shared promise, whose
        // answer nobody reads; the caller sees busy, not an empty result.
        BrushLog::e(kTag, "query %d: the render thread is busy", event->getEventType());
        BrushResult busy;
        busy.busy = true;
        return busy;
    }
    return future.get();
}

BrushResult BrushView::sendToolEventObtainResult(EventType type, int pageNo, int intData1, int intData2,
                                                 float floatData1, float floatData2, const char* additional,
                                                 const char* additional2)
{
    ToolEvent event(type, intData1, intData2, floatData1, floatData2, additional, additional2);
    return sendEventObtainResult(&event, pageNo);
}

// Answers queries on the render thread. A code it does not know, or one whose page or tool data is
// lacking, gives the default result, which the host cannot tell from an answer of zero.
BrushResult BrushView::triggerEventObtainReslut(Event* event, int pageNo)
{
    std::lock_guard lock(m_mutex);
    BrushResult result;
    const int code = event->getEventType();
    auto* tool = dynamic_cast<ToolEvent*>(event);
    // May be null for a number outside the list. 6028 and 6029 then ask the current page, while
    // 6031 keeps the default answer.
    Scene* page = getPage(pageNo);
    if (code == TOOL_PAGE_INFO || code == 6004) {
        result.intData1 = m_curPage;
        result.intData2 = static_cast<int>(m_pages.size());
    } else if (code == 6028 || code == 6029) {
        Scene* p = page ? page : m_curScene;
        if (p)
            result.intData1 =
                (code == 6028 ? p->isCurOptCntChangeSmallImage() : p->isCurOptCntChangeBigImage()) ? 1 : 0;
    } else if (code == 6030) {
        // Whether the history changed since it was last written to a file.
        result.intData1 = isCurHistoryCntChange() ? 1 : 0;
    } else if (code == 6031) {
        if (tool && page) result.intData1 = page->getEnableClean() ? 1 : 0;
    } else if (code == 1033) {
        if (tool) result = propertyQuery(tool->getIntData1());
    } else if (code == LOCAL_SAVE_FILE && tool) {
        BrushLog::w(kTag, "EventLog BrushView::triggerEvent saveFile %s", tool->getAdditional());
        result.intData1 = saveFile(tool->getAdditional());
        // Noted only after a successful save, so query 6030 answers 0 until the history grows
        // again.
        if (result.intData1 == 1) recordEventHistoryCnt();
    }
    return result;
}

BrushResult BrushView::propertyQuery(int id)
{
    BrushResult result;
    // These are property ids with a numbering of their own: 2001 here is a colour, although the
    // same number as an event code is a pointer.
    if (id < 1001 || id >= 9999) return result;
    if (properties.find(m_uuid) == properties.end()) {
        BrushLog::e(kTag, "BrushView::triggerEventObtainReslut error localContextId = %s, cmd = %d", m_uuid.c_str(),
                    id);
        return result;
    }
    // The check above has made sure of the entry; without it the brackets would insert a null
    // pointer for the id, and this would read through it.
    const BrushProperty& p = *properties[m_uuid];
    auto width = [&](const HandleValue<float>& v) {
        result.intData1 = v.handle;
        result.floatData1 = v.value;
    };
    auto colour = [&](const HandleValue<unsigned>& v) {
        result.intData1 = v.handle;
        result.floatData1 = static_cast<float>(v.value);
    };
    // Several ids share one stored value: 1001, 3001 and 3002 the normal width, 1002 and 1003 the
    // magic width. An id in range but not listed gives the default result.
    switch (id) {
        case 1001:
        case 3001:
        case 3002:
            width(p.normalWidth);
            break;
        case 1002:
        case 1003:
            width(p.magicWidth);
            break;
        case 1004:
            width(p.smileWidth);
            break;
        case 1006:
            width(p.eraserWidth);
            break;
        case 1007:
            width(p.dazzlingWidth);
            break;
        case 2001:
            colour(p.normalColor);
            break;
        case 2002:
            colour(p.magicFgColor);
            break;
        case 2003:
            colour(p.magicBgColor);
            break;
        case 2004:
            colour(p.magicParticleColor);
            break;
        default:
            break;
    }
    return result;
}

// The render thread's way in for local events. A page number that names no page means the current
// page, and the background image command goes to the background page whatever number it carries.
void BrushView::triggerEvent(Event* event, int pageNo)
{
    if (!event) return;
    if (event->getEventTime() == 0) event->setEventTime(stamp(getCurrentEventTime()));
    Scene* page = event->getEventType() == LOCAL_BACKGROUND_IMAGE ? m_bgPage : getPage(pageNo);
    if (!page) page = m_curScene;
    if (!page) return;
    event->setBusinessId(m_businessId);
    // The event goes out under this participant's id whatever the host had put in, and the scene
    // id is that of the page actually chosen.
    event->setContextId(m_uuid.c_str());
    event->setSceneId(page->getSceneId());
    // Order matters here: view-wide commands are used up first, then coordinates become canvas
    // ones, and only then does the page see the event. A false from motionViewToCanvas drops it
    // before it can be drawn or saved.
    if (triggerEventNotInState(event)) return;
    if (!motionViewToCanvas(page, event)) return;
    page->handleEvent(event, EVENT_SOURCE_LOCAL);
    // Saving comes after handling because saveHistory turns the coordinates into slide shares in
    // place, which the page could not use.
    if (event->getIsSave()) saveHistory(event, event->getIsSend());
}

// Carries out commands that concern the whole view and not a page's current tool. True means the
// event is used up: triggerEvent returns at once, so it is neither drawn nor saved.
bool BrushView::triggerEventNotInState(Event* event)
{
    auto* tool = dynamic_cast<ToolEvent*>(event);
    const int code = event->getEventType();
    // Only state 1 counts, the replay whose units are applied; in state 3 they are skipped and
    // switches may change.
    const bool replaying = syncState.load() == 1;
    switch (code) {
        case LOCAL_NET_SEND_MOUSEHOVER:
        case LOCAL_SAVE_EVENT_HISTORY:
        case LOCAL_ENABLE_UNDO:
        case LOCAL_IS_SHAPE_INSIDE_THE_VIEW:
        case LOCAL_MOVE_SHAPE_VIEW_PADDING: {
            // A replay being received must not have its switches turned under it.
            if (replaying || !tool) {
                BrushLog::e(kTag, "BrushView: local switch %d refused during a history replay", code);
                return true;
            }
            const bool on = tool->getIntData1() == 1;
            if (code == LOCAL_NET_SEND_MOUSEHOVER) {
                m_globalProperty.netSendMoveNotDown = on;
                BrushLog::w(kTag, "LOCAL_NET_SEND_MOUSEHOVER netSendMoveNotDown %s", on ? "true" : "false");
            } else if (code == LOCAL_SAVE_EVENT_HISTORY) {
                m_globalProperty.saveEventHistory = on;
                BrushLog::w(kTag, "LOCAL_SAVE_EVENT_HISTORY enable %s", on ? "true" : "false");
            } else if (code == LOCAL_ENABLE_UNDO) {
                m_globalProperty.enableUndo = on;
                BrushLog::w(kTag, "LOCAL_ENABLE_UNDO enable = %s", on ? "true" : "false");
            } else if (code == LOCAL_IS_SHAPE_INSIDE_THE_VIEW) {
                m_globalProperty.isShapeInsideTheView = on;
                BrushLog::w(kTag, "LOCAL_IS_SHAPE_INSIDE_THE_VIEW enable = %s", on ? "true" : "false");
            } else {
                const float f = tool->getFloatData1();
                // The bounds lie inside the int range, so the cast is defined; a value outside
                // them, or not finite, keeps the old padding.
                if (finite(f) && f > -2e9f && f < 2e9f) m_globalProperty.moveShapeViewPadding = static_cast<int>(f);
                BrushLog::w(kTag, "LOCAL_MOVE_SHAPE_VIEW_PADDING padding = %f", f);
            }
            return true;
        }
        case LOCAL_MIN_MOVE_DISTANCE:
            // Kept squared, so that motionViewToCanvas compares without a root: a distance of 3 is
            // stored as 9.
            if (tool && finite(tool->getFloatData1()))
                m_globalProperty.minMoveDistanceSquared = tool->getFloatData1() * tool->getFloatData1();
            return true;
        case LOCAL_ERASER_HOVER:
            if (tool) m_globalProperty.eraserHover = tool->getIntData1() == 1;
            return true;
        case LOCAL_SET_ERASER_ICON: {
            if (!tool) return true;
            std::string path = tool->getAdditional();
            BrushLog::w(kTag, "EventLog BrushView::triggerEvent LOCAL_SET_ERASER_ICON %s", path.c_str());
            // The cuts match the prefix lengths, 7 and 8 characters; a path without either prefix
            // is stored as it came.
            if (path.rfind("file://", 0) == 0)
                path.erase(0, 7);
            else if (path.rfind("asset://", 0) == 0)
                path.erase(0, 8);
            m_globalProperty.eraserIcon = path;
            return true;
        }
        case LOCAL_SHOW_FPS:
            if (tool)
                if (gfx::IWorld* world = getWorld()) world->setShowFPS(tool->getIntData1() != 0);
            return true;
        case LOCAL_INFINITE_SCREEN:
            if (tool) setInfScreen(tool->getIntData1() == 1);
            return true;
        case LOCAL_SCALE_LIMITS:
            if (tool) {
                setMinScale(tool->getFloatData1());
                setMaxScale(tool->getFloatData2());
            }
            return true;
        case LOCAL_GESTURE_ENABLE:
            if (tool) {
                // The number is read as hexadecimal digits used as switches: 0x11001 enables
                // drawing, multi-finger and scaling and turns rotation and translation off. A
                // switch not named is cleared, not left as it was.
                const int bits = tool->getIntData1();
                {
                    // The host's thread reads them for every pointer.
                    std::lock_guard lock(m_recognizerMutex);
                    m_globalProperty.enableDraw = bits & 0x10000;
                    m_globalProperty.enableMultiFinger = bits & 0x1000;
                    m_globalProperty.enableRotate = bits & 0x100;
                    m_globalProperty.enableTranslate = bits & 0x10;
                    m_globalProperty.enableScale = bits & 0x1;
                }
                auto yes = [](bool b) { return b ? "true" : "false"; };
                BrushLog::w(kTag,
                            "LOCAL_GESTURE_ENABLE gesture : EnableDraw = %s, EnableMultiFinger = %s, "
                            "EnableRotate = %s, EnableTranslate = %s, EnableScale = %s",
                            yes(m_globalProperty.enableDraw), yes(m_globalProperty.enableMultiFinger),
                            yes(m_globalProperty.enableRotate), yes(m_globalProperty.enableTranslate),
                            yes(m_globalProperty.enableScale));
                // Called after the block has released the recognizer mutex, so initGesture is free
                // to take it.
                initGesture();
            }
            return true;
        case LOCAL_SAVE_FILE:
        case LOCAL_OPEN_PROJECT:
        case LOCAL_OPEN_REPLAY:
        case LOCAL_SAVE_ZIP_SNAPSHOT:
        case LOCAL_OPEN_ZIP_SNAPSHOT: {
            if (!tool) return true;
            std::string path = tool->getAdditional();
            const bool archive = code == LOCAL_SAVE_ZIP_SNAPSHOT || code == LOCAL_OPEN_ZIP_SNAPSHOT;
            // Only the two archive commands accept a path with the file prefix; for the other
            // three the text is used exactly as given.
            if (archive && path.rfind("file://", 0) == 0) path.erase(0, 7);
            BrushResult result;
            if (code == LOCAL_SAVE_FILE) {
                BrushLog::w(kTag, "EventLog BrushView::triggerEvent saveFile %s", path.c_str());
                result.intData1 = saveFile(path);
                if (result.intData1 == 1) recordEventHistoryCnt();
            } else if (code == LOCAL_OPEN_PROJECT) {
                // A 1 in the first number means open without sending; other values send.
                const bool isSend = tool->getIntData1() != 1;
                BrushLog::w(kTag, "EventLog BrushView::triggerEvent openProject %s, isSend = %s",
                            path.c_str(), isSend ? "true" : "false");
                result.intData1 = openProject(path, isSend);
            } else if (code == LOCAL_OPEN_REPLAY) {
                // A replay returns here without a result, so a callback on this command is not
                // called, unlike for the other four.
                openReplay(path);
                return true;
            } else if (code == LOCAL_SAVE_ZIP_SNAPSHOT) {
                result.intData1 = saveZipSnapshot(path);
            } else {
                result.intData1 = openZipSnapshot(path);
            }
            if (auto callback = tool->getResultCallback()) callback(&result);
            return true;
        }
        case NET_EVENT_HISTORY_BEGIN:
            // The host hears that the replay begins before the emptied board's page report.
            syncState = 1;
            m_stateNotifyBiz.onSyncHistoryState(SYNC_HISTORY_BEGIN);
            // The replay state is already set, so the undo report at the end of reset() is held
            // back until the end marker below makes it.
            reset(EVENT_SOURCE_LOCAL);
            // The stroke count starts over. Without this a new page could be taken for the one
            // counted before, and its first strokes would be passed over.
            m_builtPage = nullptr;
            BrushLog::w(kTag, "recv NET_EVENT_HISTORY_BEGIN");
            return true;
        case NET_EVENT_HISTORY_END:
            // The state changes before the report: reportUndoState stays silent while
            // isSyncingHistory says yes.
            syncState = 2;
            m_stateNotifyBiz.onSyncHistoryState(SYNC_HISTORY_END);
            reportUndoState();
            BrushLog::w(kTag, "recv NET_EVENT_HISTORY_END");
            return true;
        default:
            return false;
    }
}

// Turns the host's view coordinates into what the page reads: canvas points for pointers and
// dragged shapes, shares of the canvas for pictures and arcs. False tells triggerEvent to drop the
// event.
bool BrushView::motionViewToCanvas(Scene* page, Event* event)
{
    BrushCanvas* canvas = page->getCanvas();
    const int code = event->getEventType();
    if (isPointerCode(code)) {
        auto* motion = dynamic_cast<MotionEvent*>(event);
        if (!motion) return true;
        const int id = motion->getPointId();
        auto last = m_lastMotionEvents.find(id);
        if (code == MOTION_DOWN) {
            // Stored before the mapping below, so distances between pointer events are measured in
            // view units and do not depend on the zoom.
            m_lastMotionEvents[id] = *motion;
            motion->setDt(0);
        } else if (code == MOTION_MOVE) {
            if (last != m_lastMotionEvents.end()) {
                const float dx = motion->getX() - last->second.getX();
                const float dy = motion->getY() - last->second.getY();
                // A move that is too short leaves the stored event alone, so short steps add up.
                // With a limit of 3, a step of 2 gives 4 < 9 and is dropped; a second one in the
                // same direction is 4 away, gives 16 and passes, its dt covering both.
                if (dx * dx + dy * dy < m_globalProperty.minMoveDistanceSquared) return false;
                motion->setDt(static_cast<int32_t>(motion->getEventTime() - last->second.getEventTime()));
            }
            m_lastMotionEvents[id] = *motion;
        } else if (code == MOTION_UP) {
            // An up is not subject to the distance limit, so a stroke can always end. The entry is
            // erased, and the next down with this id starts fresh.
            if (last != m_lastMotionEvents.end()) {
                motion->setDt(static_cast<int32_t>(motion->getEventTime() - last->second.getEventTime()));
                m_lastMotionEvents.erase(last);
            }
        }
        float x, y;
        canvas->viewToCanvas(motion->getX(), motion->getY(), &x, &y);
        motion->setX(x);
        motion->setY(y);
        return true;
    }
    const float cw = canvas->getCanvasWidth(), ch = canvas->getCanvasHeight();
    if (isPictureCode(code)) {
        auto* s2d = dynamic_cast<Shape2dEvent*>(event);
        if (!s2d) return true;
        BVector<Shape2dInfo>& infos = s2d->getShapes();
        for (int i = 0; i < infos.size(); ++i) {
            Shape2dInfo& info = infos[i];
            float x, y;
            canvas->viewToCanvas(info.getStartX(), info.getStartY(), &x, &y);
            // Divided by the canvas size, so the picture's corners are shares that saveHistory can
            // multiply back by W and H.
            info.setStartX(x / cw);
            info.setStartY(y / ch);
            canvas->viewToCanvas(info.getEndX(), info.getEndY(), &x, &y);
            info.setEndX(x / cw);
            info.setEndY(y / ch);
        }
        return true;
    }
    if (code == LOCAL_DRAG_SHAPES) {
        auto* drag = dynamic_cast<DragEvent*>(event);
        if (!drag) return true;
        // Unlike pictures, dragged shapes stay in canvas points; source and target are the same
        // fields.
        for (tagDragShapeBean& bean : drag->getShapes()) {
            canvas->viewToCanvas(bean.left, bean.top, &bean.left, &bean.top);
            canvas->viewToCanvas(bean.right, bean.bottom, &bean.right, &bean.bottom);
        }
        return true;
    }
    auto* tool = dynamic_cast<ToolEvent*>(event);
    if (!tool) return true;
    if (code == TOOL_ARC_LINE) {
        mapArc(tool, [&](float& x, float& y, float& w, float& h) {
            // The arc arrives as shares of the view, so it is brought to view pixels first, then
            // to the canvas, then to shares of the canvas.
            canvas->viewToCanvas(x * m_viewWidth, y * m_viewHeight, &x, &y);
            // Sizes are lengths: the pan must not move them.
            canvas->viewToCanvasSize(w * m_viewWidth, h * m_viewHeight, &w, &h);
            x /= cw, y /= ch, w /= cw, h /= ch;
        });
        return true;
    }
    if (code == TOOL_CANVAS_MOVE || code == TOOL_CANVAS_ZOOM || code == TOOL_CANVAS_ROTATE ||
        code == LOCAL_CANVAS_MOVE || code == LOCAL_CANVAS_ZOOM || code == LOCAL_CANVAS_ROTATE) {
        if (!(m_viewWidth > 0) || !(m_viewHeight > 0)) {
            BrushLog::e(kTag, "BrushView: canvas command %d on a view of no size dropped", code);
            return false;
        }
        // Movements are stored in ten-thousandths of the view, cut to whole numbers, so that peers
        // with other view sizes move alike: 192 pixels in a view 1920 wide become 1000.
        tool->setIntData1(static_cast<int>(tool->getIntData1() * 10000.0f / m_viewWidth));
        tool->setIntData2(static_cast<int>(tool->getIntData2() * 10000.0f / m_viewHeight));
    }
    return true;
}

// Finds the page a received event names. In synergy the sender also needs a state machine and a
// context on that page; both are made here on first use, and null comes back if a limit refuses
// either. Outside synergy the page alone is enough.
Scene* BrushView::getScene(Event* event)
{
    if (!m_curScene) {
        BrushLog::e(kTag, "getScene curScene == null");
        return nullptr;
    }
    const std::string id = event->getContextId();
    if (m_synergy && !getStateManager(id) && !addParticipant(id)) return nullptr;
    for (Scene* page : m_pages)
        if (page->getSceneId() == event->getSceneId())
            return !m_synergy || contextOn(page, id) ? page : nullptr;
    return nullptr;
}

// Remembers the latest mode command by value, so the event itself may go; events outside the
// listed codes leave the stored mode alone.
void BrushView::saveMode(Event* event)
{
    const int c = event->getEventType();
    const bool mode = (c >= 1001 && c <= 1010) || c == 1021 || c == 1025 || c == 1026 ||
                      (c >= 1037 && c <= 1039) || c == 1042 || c == 1056;
    if (!mode) return;
    if (auto* tool = dynamic_cast<ToolEvent*>(event)) m_curMode = *tool;
}

// screenNetUnit raises the flag under its gate and leaves the posting to its caller. The exchange
// makes one caller post the end even if several arrive here.
void BrushView::endStalledReplay()
{
    if (m_replayEndDue.exchange(false)) post(weakTask([](BrushView& view) { view.endReplay(); }));
}

namespace {
// The view whose batch of received units this thread is taking: its stall check was made once
// for the batch, so the several calls each unit makes read neither the clock nor the gate.
thread_local const BrushView* t_takingBatchOf = nullptr;
}  // namespace

// True in state 1, where replayed units are applied, and in state 3, where a later replay is
// received but skipped. A stalled replay is ended right here, so asking can change the state and
// inform the host.
bool BrushView::isSyncingHistory()
{
    const int s = syncState.load();
    if (s == 1 && t_takingBatchOf != this && replayStalled(getCurrentEventTime())) {
        endReplay();
        return false;
    }
    return s == 1 || s == 3;
}

// ---- history and sending -----------------------------------------------------------------

void BrushView::syncEvent(Event* event)
{
    // For events that arise outside the normal event path. The background page is not in the list
    // either, so an event with its id also goes out in the current page's name.
    if (!event) return;
    event->setBusinessId(m_businessId);
    // A page reports for itself (an upload that finished after a page change still names the
    // picture's page); only what names none of the pages goes out in the current page's name.
    if (m_curScene && !getPageWithId(event->getSceneId())) event->setSceneId(m_curScene->getSceneId());
    event->setContextId(m_uuid.c_str());
    saveHistory(event, true);
}

// Converts the event to shares of the slide, so peers with other canvas sizes place it alike, and
// stages a copy for the io thread. The caller's event is rewritten: whoever still needs canvas
// coordinates must have read them before.
void BrushView::saveHistory(Event* event, bool send)
{
    if (!event) return;
    {
        std::lock_guard lock(m_mutex);
        const int code = event->getEventType();
        if (isLocalOnlyCode(code)) return;
        // Hover moves go out only if the host asked for it, and even then they get no serial
        // number and no place in the lists.
        if (code == MOTION_HOVER && !m_globalProperty.netSendMoveNotDown) return;
        const float W = m_canvas.getCanvasWidth(), H = m_canvas.getCanvasHeight();
        const BrushRect2 r = m_slideCanvasRect;
        if (!(r.width > 0) || !(r.height > 0)) {
            BrushLog::e(kTag, "BrushView::saveHistory no slide area, event %d dropped", code);
            return;
        }
        if (isPointerCode(code)) {
            if (auto* m = dynamic_cast<MotionEvent*>(event)) {
                // Pointers are canvas points here. For a slide at 480 with a width of 2880, canvas
                // x 1920 becomes (1920 - 480) / 2880 = 0.5.
                m->setX((m->getX() - r.x) / r.width);
                m->setY((m->getY() - r.y) / r.height);
            }
        } else if (code == 7100 || code == 7101) {
            if (auto* s2d = dynamic_cast<Shape2dEvent*>(event)) {
                // Pictures are shares of the canvas at this point, so they are multiplied by its
                // size before the slide's offset and width are applied.
                BVector<Shape2dInfo>& infos = s2d->getShapes();
                for (int i = 0; i < infos.size(); ++i) {
                    Shape2dInfo& in = infos[i];
                    in.setStartX((in.getStartX() * W - r.x) / r.width);
                    in.setStartY((in.getStartY() * H - r.y) / r.height);
                    in.setEndX((in.getEndX() * W - r.x) / r.width);
                    in.setEndY((in.getEndY() * H - r.y) / r.height);
                }
            }
        } else if (code == TOOL_ARC_LINE) {
            mapArc(dynamic_cast<ToolEvent*>(event), [&](float& x, float& y, float& w, float& h) {
                x = (x * W - r.x) / r.width, y = (y * H - r.y) / r.height;
                // Sizes are scaled but not shifted: the slide's offset moves a position, not a
                // length.
                w = w * W / r.width, h = h * H / r.height;
            });
        }
        // Numbers are taken under the view mutex, in the order the events are staged below, and
        // only by events that are sent. A local event after number 7 gets 8, with received ones in
        // between taking none.
        if (send && code != MOTION_HOVER) event->setSerialNumber(++lastSerialNumber);
        // A received event that neither list keeps has nothing left to do on the io thread (a
        // late joiner's replay is mostly such points).
        if (!send && !isStateListCode(code) && (code == MOTION_HOVER || !m_globalProperty.saveEventHistory)) return;
        ++pendingIoCount;
        // Staged in serial order under the mutex; the io task is posted after the mutex is let go,
        // so a full io queue never holds the view mutex while replays on that thread want it.
        std::lock_guard outbox(m_outboxMutex);
        // The copy belongs to the outbox until runSaveTask takes it. The reset count tells that
        // task whether the board was emptied in between.
        m_outbox.push_back({event->obtain(), send, m_resets.load()});
    }
    // One task is posted per staged event, but the task does not carry the event: it takes
    // whatever stands first in the outbox.
    postIo(weakTask([](BrushView& view) { view.runSaveTask(); }));
}

// The inverse of the mapping saveHistory applies: what the wire and the files carry as shares
// of the slide comes back as the canvas points and shares the states read.
void BrushView::slideToCanvas(Event* event)
{
    const int code = event->getEventType();
    const BrushRect2 r = m_slideCanvasRect;
    const float W = m_canvas.getCanvasWidth(), H = m_canvas.getCanvasHeight();
    if (isPointerCode(code)) {
        if (auto* m = dynamic_cast<MotionEvent*>(event)) {
            // The saved example backwards: share 0.5 on a slide at 480 with a width of 2880 gives
            // 0.5 * 2880 + 480 = 1920.
            m->setX(m->getX() * r.width + r.x);
            m->setY(m->getY() * r.height + r.y);
        }
    } else if (isPictureCode(code)) {
        if (auto* s2d = dynamic_cast<Shape2dEvent*>(event)) {
            BVector<Shape2dInfo>& infos = s2d->getShapes();
            for (int i = 0; i < infos.size(); ++i) {
                Shape2dInfo& in = infos[i];
                // Back to shares of the canvas, the form in which motionViewToCanvas leaves local
                // pictures.
                in.setStartX((in.getStartX() * r.width + r.x) / W);
                in.setStartY((in.getStartY() * r.height + r.y) / H);
                in.setEndX((in.getEndX() * r.width + r.x) / W);
                in.setEndY((in.getEndY() * r.height + r.y) / H);
            }
        }
    } else if (code == TOOL_ARC_LINE) {
        mapArc(dynamic_cast<ToolEvent*>(event), [&](float& x, float& y, float& w, float& h) {
            x = (x * r.width + r.x) / W, y = (y * r.height + r.y) / H;
            w = w * r.width / W, h = h * r.height / H;
        });
    }
}

// Takes one event from the front, so events are listed and sent in staging order whichever task
// picks them up. The destructor calls it directly to drain the queue.
void BrushView::runSaveTask()
{
    Staged entry{nullptr, false, 0};
    {
        std::lock_guard outbox(m_outboxMutex);
        // An empty queue is normal: the destructor may already have taken what this task was
        // posted for.
        if (m_outbox.empty()) return;
        entry = m_outbox.front();
        m_outbox.pop_front();
    }
    std::unique_ptr<Event> copy(entry.event);
    const bool send = entry.send;
    const int code = copy->getEventType();
    BrushProto::Event message;
    ProtoEventHelper::getInstance()->toProtoEvent(copy.get(), &message, true);
    copy.reset();
    std::string client;
    {
        std::lock_guard lists(m_listMutex);
        // Saved before the board was emptied (a catch-up begun, a file opened) and reached only
        // now: it still goes out, as it was made, but the lists describe the new board.
        const bool keep = entry.board == m_resets.load();
        if (keep && code == TOOL_SET_PARAMS) {
            const int param = message.GetExtension(BrushProto::toolEvent).intdata1();
            // Outside synergy the participant is left out of the key, so the latest value of a
            // parameter replaces the earlier one whoever set it. In synergy each participant keeps
            // its own.
            auto key = std::make_pair(param, m_synergy ? message.contextid() : std::string());
            auto it = m_settingIndex.find(key);
            // The old entry is erased and the new one goes to the end, so a late joiner receives
            // the settings in the order they were last made. This relies on a container whose
            // other iterators survive an erase.
            if (it != m_settingIndex.end()) stateEvents.erase(it->second);
            stateEvents.push_back(message);
            m_settingIndex[key] = std::prev(stateEvents.end());
        } else if (keep && isStateListCode(code)) {
            stateEvents.push_back(message);
        }
        // Read under the list mutex, where the catch-up code sets it; the sending below happens
        // after the lock is gone, so a slow channel does not hold up the lists.
        client = syncingClientId;
        if (keep && code != MOTION_HOVER && m_globalProperty.saveEventHistory)
            eventHistory.add_events()->CopyFrom(message);
    }
    if (send) this->send(m_businessId, client, &message);
    // Lowered at the very end, so the count stays above zero while an event is staged, being
    // listed or being sent.
    --pendingIoCount;
}

void BrushView::send(int businessId, const std::string& clientUuid, const BrushProto::Event* message)
{
    // Without a channel the view works for itself alone: events are still kept in the lists, and
    // just the sending falls away.
    if (!m_sendChannel || !message) return;
    const std::string bytes = ProtoEventHelper::getInstance()->toString(message);
    // A message that could not be turned into bytes is left out instead of being sent empty.
    if (bytes.empty()) return;
    m_sendChannel->send(businessId, clientUuid, bytes.data(), static_cast<int>(bytes.size()),
                        static_cast<EventType>(message->eventtype()));
}

void BrushView::recordEventHistoryCnt()
{
    std::lock_guard lists(m_listMutex);
    savedHistoryCount = eventHistory.events_size();
}

// Compares lengths, not contents: 40 events at the last save and 41 now mean a change.
bool BrushView::isCurHistoryCntChange()
{
    std::lock_guard lists(m_listMutex);
    return eventHistory.events_size() != savedHistoryCount;
}

// Answers a copy, so the caller can send for as long as it takes while runSaveTask goes on
// changing the list.
std::vector<BrushProto::Event> BrushView::getStateEvents()
{
    std::lock_guard lists(m_listMutex);
    return {stateEvents.begin(), stateEvents.end()};
}

BrushProto::EventHistory BrushView::getEventHistory()
{
    std::lock_guard lists(m_listMutex);
    return eventHistory;
}

// ---- network -----------------------------------------------------------------------------

void BrushView::setIsServer(bool server)
{
    isServer = server;
    BrushLog::w(kTag, "setIsServer %s", server ? "true" : "false");
}

void BrushView::startNetworkSync(tagNetSyncType type)
{
    BrushLog::w(kTag, "post startNetworkSync");
    {
        std::lock_guard gate(m_netGateMutex);
        // Counts requests still open. screenNetUnit accepts one history begin for each, so the
        // count must be raised before the request can go out and be answered.
        ++m_syncRequested;
    }
    // Posted without the view mutex: the io queue may be full while a replay there wants it.
    postIo(weakTask([type](BrushView& view) {
        ToolEvent request(NET_EVENT_HISTORY_REQUEST, type, -1, 0, 0, nullptr, nullptr);
        request.setContextId(view.m_uuid.c_str());
        request.setBusinessId(view.m_businessId);
        BrushProto::Event message;
        ProtoEventHelper::getInstance()->toProtoEvent(&request, &message, true);
        BrushLog::w(kTag, "send startNetworkSync");
        view.send(view.m_businessId, "", &message);
    }));
}

// Compares with a deadline that screenNetUnit moves on with each unit from the replay's sender.
// Without a replay the deadline is kNoReplay, which has to lie beyond real event times.
bool BrushView::replayStalled(int64_t now) const
{
    return now > m_replayStallAfter.load(std::memory_order_relaxed);
}

// The replay's and the opening's own steps fill the histories while every report is held back,
// and the history keeps what it would have said: the host hears it once they end.
void BrushView::reportUndoState()
{
    // Silent while a replay or an opening runs, so the callers set the new state first and report
    // after it.
    if (!m_curScene || isSyncingHistory() || isOpeningPorject()) return;
    m_stateNotifyBiz.resetEvent(EVENT_SOURCE_LOCAL, m_uuid, false);
    m_curScene->refreshUndoRedoClean();
}

// Gives up waiting for an end marker. The sender is cleared, so later units from it are judged
// like those of other peers, and the state becomes 2, as after a normal end.
void BrushView::endReplay()
{
    {
        std::lock_guard gate(m_netGateMutex);
        m_replaySender.clear();
        m_replayStallAfter = kNoReplay;
    }
    // The host hears of the end only if state 1 was being left. The exchange keeps a second
    // caller, arriving after the first, from reporting it again.
    if (syncState.exchange(2) == 1) {
        BrushLog::e(kTag, "BrushView: history replay stalled, ended");
        m_stateNotifyBiz.onSyncHistoryState(SYNC_HISTORY_END);
    }
}

namespace {
// A frame and every frame below it: child frames are applied to the page's shapes like the top
// ones. The parser's nesting limit bounds the depth.
bool isFiniteFrame(const BrushProto::ShapeFrame& f)
{
    if (!finite(f.startx()) || !finite(f.starty()) || !finite(f.endx()) || !finite(f.endy()) ||
        !finite(f.degree()))
        return false;
    // One bad value anywhere below refuses the whole frame, and through isFiniteUnit the whole
    // unit; nothing is applied in part.
    for (const auto& child : f.shapes())
        if (!isFiniteFrame(child)) return false;
    return true;
}
}  // namespace

// Checks the numbers of each kind of payload before they reach the geometry, where a NaN would
// spread through comparisons and bounding boxes. The tests are independent, since a message can
// carry more than one payload.
bool isFiniteUnit(const BrushProto::Event& m)
{
    if (m.HasExtension(BrushProto::motionEvent)) {
        const auto& e = m.GetExtension(BrushProto::motionEvent);
        if (!finite(e.x()) || !finite(e.y()) || !finite(e.pressure())) return false;
        for (const auto& f : e.shape())
            if (!isFiniteFrame(f)) return false;
        for (const auto& f : e.shape2())
            if (!isFiniteFrame(f)) return false;
    }
    if (m.HasExtension(BrushProto::textEvent) && !isFiniteFrame(m.GetExtension(BrushProto::textEvent).shape()))
        return false;
    if (m.HasExtension(BrushProto::toolEvent)) {
        const auto& e = m.GetExtension(BrushProto::toolEvent);
        if (!finite(e.floatdata1()) || !finite(e.floatdata2())) return false;
    }
    if (m.HasExtension(BrushProto::shape2dEvent)) {
        for (const auto& s : m.GetExtension(BrushProto::shape2dEvent).shapes())
            if (!finite(s.startx()) || !finite(s.starty()) || !finite(s.endx()) || !finite(s.endy()) ||
                !finite(s.degrees()) || !finite(s.basewidth()) || !finite(s.baseheight()))
                return false;
    }
    if (m.HasExtension(BrushProto::shapeEvent)) {
        for (const auto& s : m.GetExtension(BrushProto::shapeEvent).shapes())
            if (!isFiniteFrame(s)) return false;
    }
    return true;
}

// Decides whether a received unit may enter at all, before it is queued. It keeps the gate's state
// in step as well: the replay's sender and deadline, the open requests and, on the server, which
// client speaks under which context id.
bool BrushView::screenNetUnit(const std::string& clientUuid, const BrushProto::Event& message)
{
    const int code = message.eventtype();
    const std::string& contextId = message.contextid();
    if (isLocalOnlyCode(code)) {
        BrushLog::e(kTag, "BrushView: local-only event %d from %s refused", code, clientUuid.c_str());
        return false;
    }
    if (!isFiniteUnit(message)) {
        BrushLog::e(kTag, "BrushView: event %d from %s with values that are not finite refused", code,
                    clientUuid.c_str());
        return false;
    }
    // An id is text: further on it is read up to its first NUL, where it could name this participant.
    if (contextId.find('\0') != std::string::npos) {
        BrushLog::e(kTag, "BrushView: event %d from %s with a NUL in its context id refused", code,
                    clientUuid.c_str());
        return false;
    }
    std::lock_guard gate(m_netGateMutex);
    // One reading serves both the stall check and the new deadline, so the two agree.
    const int64_t now = getCurrentEventTime();
    if (replayStalled(now)) {
        // Posted by the caller after the registry lock: the render queue may be full.
        m_replaySender.clear();
        m_replayStallAfter = kNoReplay;
        m_replayEndDue = true;
    }
    // An empty name means that no replay is being received; the test keeps a unit without a client
    // name from matching it.
    const bool fromReplaySender = !m_replaySender.empty() && clientUuid == m_replaySender;
    if (code == NET_EVENT_HISTORY_BEGIN) {
        // A begin needs an open request, and while one sender is replaying another cannot cut in.
        // The same sender may begin again, but that uses up a further request.
        if (m_syncRequested <= 0 || (!m_replaySender.empty() && !fromReplaySender)) {
            BrushLog::e(kTag, "BrushView: history begin from %s without a request refused",
                        clientUuid.c_str());
            return false;
        }
        --m_syncRequested;
        m_replaySender = clientUuid;
        m_replayStallAfter = now + kReplayStallMs;
        return true;
    }
    if (code == NET_EVENT_HISTORY_END) {
        // Only the sender whose begin was accepted may end the replay; an end from someone else
        // would open the board while units are still coming.
        if (!fromReplaySender) {
            BrushLog::e(kTag, "BrushView: history end from %s refused", clientUuid.c_str());
            return false;
        }
        m_replaySender.clear();
        m_replayStallAfter = kNoReplay;
        return true;
    }
    // Each unit from the sender buys another kReplayStallMs, so a long replay is not cut off as
    // long as it keeps moving.
    if (fromReplaySender) m_replayStallAfter = now + kReplayStallMs;
    // Nobody speaks as this participant, except its own events coming back in an accepted replay
    // or in the host's own catch-up.
    if (contextId == m_uuid && !fromReplaySender && !m_hostReplay) {
        BrushLog::e(kTag, "BrushView: event %d from %s in this participant's name refused", code,
                    clientUuid.c_str());
        return false;
    }
    if (isServer.load() && !clientUuid.empty() && !contextId.empty()) {
        // emplace leaves an existing entry alone, so the first id a client uses is the one it
        // stays with: after speaking as A, a unit as B is refused. Units without a client name or
        // a context id are not bound.
        auto [it, fresh] = m_clientContexts.emplace(clientUuid, contextId);
        if (!fresh && it->second != contextId) {
            BrushLog::e(kTag, "BrushView: client %s speaks as %s, bound to %s: refused", clientUuid.c_str(),
                        contextId.c_str(), it->second.c_str());
            return false;
        }
        // Gone: its binding goes too, so a long meeting's joins and leaves leave nothing behind.
        if (code == NET_EVENT_OFFLINE) m_clientContexts.erase(it);
    }
    return true;
}

// A number, not the view's address, marks whose batch waits in the queue: an address can be given
// out again after a view is gone, while this counter moves on with each call.
uint64_t BrushView::newNetBatchOwner()
{
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

BrushView::NetBatch::~NetBatch()
{
    // A unit's callback ends here, on the thread it ran on; only the events and names go back.
    for (NetArrival& arrival : arrivals)
        if (arrival.callback) arrival.callback = nullptr;
    std::vector<std::vector<NetArrival>> spent;
    {
        // Makes room again for as many units as the batch held. This happens in the destructor, so
        // it also holds when the view is gone or stopped partway through the batch.
        std::lock_guard lock(backlog->mutex);
        backlog->waiting -= arrivals.size();
        if (backlog->waiting > 0)
            backlog->spent.push_back(std::move(arrivals));
        else
            spent.swap(backlog->spent);  // the sender may hand nothing more
    }
    // Notified after the lock is let go, and to all, since one batch can free room for several
    // waiting threads.
    backlog->room.notify_all();
}

// Takes ownership of the event. May make the calling thread wait while kNetBacklogMax units are
// outstanding, so a fast sender is held to the pace of the render thread.
void BrushView::triggerEventFromNet(std::string clientUuid, Event* event,
                                    std::function<void(Event*)> callback)
{
    NetArrival arrival{std::move(clientUuid), std::unique_ptr<Event>(event), std::move(callback)};
    RenderThread* render = RenderThread::get();
    std::vector<std::vector<NetArrival>> spent;
    {
        // The render thread cannot wait for itself to take what waits.
        std::unique_lock lock(m_netBacklog->mutex);
        if (!render->isRenderThread())
            m_netBacklog->room.wait(lock, [this] { return m_netBacklog->waiting < kNetBacklogMax; });
        ++m_netBacklog->waiting;
        // Takes over what finished batches left behind, so the memory is freed on this thread and
        // not during a frame.
        spent.swap(m_netBacklog->spent);
    }
    spent.clear();  // freed here, beside the render thread, before this unit goes in
    // Added to this view's batch while it still waits last in the render queue: the render
    // thread takes a burst of units in one task, and nothing posted in between is passed over.
    const uint64_t owner = m_netBatchOwner;
    if (render->mergeIntoLast([&](void* payload) {
            auto* batch = static_cast<NetBatch*>(payload);
            if (!batch || batch->owner != owner || batch->arrivals.size() >= kNetBatchMax) return false;
            // Moved only once the batch is known to be this view's and to have room. When the
            // lambda answers false the arrival is untouched and still whole for the new batch
            // below.
            batch->arrivals.push_back(std::move(arrival));
            return true;
        }))
        return;
    auto batch = std::make_shared<NetBatch>(owner, m_netBacklog);
    // Room is reserved up front, so later units join without the vector growing while they are
    // added.
    batch->arrivals.reserve(kNetBatchMax);
    batch->arrivals.push_back(std::move(arrival));
    std::weak_ptr<BrushView> weak = m_weakSelf;
    NetBatch* payload = batch.get();
    // The task shares the batch and holds the view weakly: if the view is gone the units are
    // dropped, and the batch's destructor still returns their places.
    render->postGather(payload, [weak, batch] {
        if (std::shared_ptr<BrushView> self = weak.lock()) self->takeNetBatch(*batch);
    });
}

void BrushView::takeNetBatch(NetBatch& batch)
{
    // Only snapshots read the last received event, never while a batch is taken: it is copied
    // once, as it came, from the batch's last one that is not a hover move.
    size_t last = batch.arrivals.size();
    // The size serves as none found. For stroke, stroke, hover the result is 1, so the hover is
    // passed over.
    for (size_t i = 0; i < batch.arrivals.size(); ++i)
        if (batch.arrivals[i].event->getEventType() != MOTION_HOVER) last = i;
    // A sender registered by a unit of this batch stays registered until a unit of the batch
    // says it went offline (only this view's units change its clients, on this thread): its
    // later units skip the registry and its lock, which the host's thread holds while it hands
    // units over.
    const std::string* registered = nullptr;
    int registeredFor = 0;
    if (syncState.load() == 1 && replayStalled(getCurrentEventTime())) endReplay();
    // Restores the previous mark on each way out, including the early return below. Otherwise
    // isSyncingHistory would go on skipping its stall check for this view.
    struct Taking {
        const BrushView* before = t_takingBatchOf;
        explicit Taking(const BrushView* view) { t_takingBatchOf = view; }
        ~Taking() { t_takingBatchOf = before; }
    } taking(this);
    for (size_t i = 0; i < batch.arrivals.size(); ++i) {
        if (isDestroyed()) return;
        NetArrival& arrival = batch.arrivals[i];
        Event* event = arrival.event.get();
        // Copied before doNetEvent, which rewrites the coordinates of the event in place.
        if (i == last) lastNetEvent = *event;
        m_stateNotifyBiz.onRecvNetData();
        const int code = event->getEventType(), businessId = event->getBusinessId();
        // Ten units in a row from one client for the same business id register once; a unit from
        // another client or for another id registers again.
        const bool known = registered && *registered == arrival.client && registeredFor == businessId;
        doNetEvent(arrival.client, event, !known);
        // Both may change who is registered, the first by removing the client, the second because
        // a callback can do as it likes, so the next unit registers again.
        if (code == NET_EVENT_OFFLINE || arrival.callback) {
            registered = nullptr;
        } else if (!known && !isLocalOnlyCode(code)) {
            registered = &arrival.client;
            registeredFor = businessId;
        }
        if (arrival.callback) arrival.callback(event);
    }
    if (syncState.load() == 1) buildReplayedStrokes();
}

void BrushView::buildReplayedStrokes()
{
    // Nothing is drawn during a replay; the geometry of the strokes it finished is built as they
    // finish, in the order the frame after the replay would build it, so that frame only draws.
    std::lock_guard lock(m_mutex);
    if (m_builtPage != m_curScene) {
        m_builtPage = m_curScene;
        m_builtShapes = 0;
    }
    // Continues where the last batch stopped: the count returned is handed in next time, so
    // finished strokes are not gone through again.
    if (m_curScene) m_builtShapes = m_curScene->buildFinishedStrokes(m_builtShapes);
}

// Applies one received unit on the render thread. Markers and requests are settled in the switch;
// the rest goes to the page it names and then into the lists, without being sent on.
void BrushView::doNetEvent(const std::string& clientUuid, Event* event, bool registerSender)
{
    if (!event) return;
    const int code = event->getEventType();
    const std::string contextId = event->getContextId();
    const int businessId = event->getBusinessId();
    if (isLocalOnlyCode(code)) {
        BrushLog::e(kTag, "doNetEvent local-only event %d dropped", code);
        return;
    }
    if (registerSender && !clientUuid.empty())
        SceneManager::getInstance()->registerClient(businessId, clientUuid);
    switch (code) {
        case NET_EVENT_ONLINE:
            BrushLog::w(kTag, "NET_EVENT_ONLINE client = %s contextId = %s", clientUuid.c_str(),
                        contextId.c_str());
            return;
        case NET_EVENT_OFFLINE:
            BrushLog::w(kTag, "NET_EVENT_OFFLINE client = %s contextId = %s", clientUuid.c_str(),
                        contextId.c_str());
            // Comes after the registration above, so a client whose first unit is its goodbye does
            // not stay registered.
            SceneManager::getInstance()->unregisterClient(businessId, clientUuid);
            // Its lasers' particles and sprites go with it instead of staying for the meeting.
            if (contextId != m_uuid)
                if (StateManager* manager = getStateManager(contextId))
                    if (StatePool* pool = manager->getStatePool()) pool->releaseEffects();
            return;
        case NET_EVENT_HISTORY_REQUEST: {
            BrushLog::w(kTag, "NET_EVENT_HISTORY_REQUEST client = %s contextId = %s", clientUuid.c_str(),
                        contextId.c_str());
            // Only the server answers catch-up requests; otherwise each peer that sees the request
            // would send its own history.
            if (!getIsServer()) return;
            auto* tool = dynamic_cast<ToolEvent*>(event);
            int type = tool ? tool->getIntData1() : 0;
            if (type == -1) type = 0;
            syncHistory(event, clientUuid, static_cast<tagNetSyncType>(type));
            return;
        }
        case NET_EVENT_HISTORY_BEGIN:
            // A begin after a completed replay finds the board already filled: state 3 lets the
            // units pass by unapplied until the end marker. From other states the replay is
            // applied. So 0 becomes 1, then 2 at the end, and a second round goes from 2 to 3 and
            // back to 2.
            if (syncState.load() == 2) {
                syncState = 3;
            } else {
                syncState = 1;
                m_builtPage = nullptr;
                m_stateNotifyBiz.onSyncHistoryState(SYNC_HISTORY_BEGIN);
                if (m_synergy) addParticipant(contextId);
            }
            BrushLog::w(kTag, "recv NET_EVENT_HISTORY_BEGIN %d", syncState.load());
            return;
        case NET_EVENT_HISTORY_END:
            // An end without a begin leaves state 0 as it is, and the host hears nothing.
            if (syncState.load() != 0) {
                syncState = 2;
                m_stateNotifyBiz.onSyncHistoryState(SYNC_HISTORY_END);
                reportUndoState();
            }
            BrushLog::w(kTag, "recv NET_EVENT_HISTORY_END %d", syncState.load());
            return;
        default:
            break;
    }
    if (syncState.load() == 3) return;
    // Found before the coordinates are touched; in synergy this step also makes the sender's state
    // machine and context, which handling the event relies on.
    Scene* page = getScene(event);
    if (!page) {
        BrushLog::e(kTag, "doNetEvent scene = %d can not find", event->getSceneId());
        return;
    }
    slideToCanvas(event);
    if (auto* tool = dynamic_cast<ToolEvent*>(event)) {
        BrushLog::w(kTag,
                    "BrushView::doNetEvent eventType = %d intData1 = %d intData2 = %d floatData1 = %f "
                    "floatData2 = %f, uuid = %s",
                    code, tool->getIntData1(), tool->getIntData2(), tool->getFloatData1(),
                    tool->getFloatData2(), contextId.c_str());
    }
    page->handleEvent(event, EVENT_SOURCE_NET);
    // Saving turns the coordinates back into slide shares, so the lists hold received events in
    // the same form as local ones. The false means no new serial number and no sending.
    saveHistory(event, false);
}

// Answers a late joiner in one of two ways: with the whole event history, or, when only the
// current state was asked for or no history is kept, with the present tools and the state list.
void BrushView::syncHistory(Event* request, const std::string& clientUuid, tagNetSyncType type)
{
    const int version = request ? request->getVersion() : 0;
    if (type != NET_SYNC_CUR_STATE && m_globalProperty.saveEventHistory) {
        // Begin, events and end are sent from one io task, so the save tasks of that thread come
        // before or after the sequence and not inside it.
        postIo(weakTask([clientUuid](BrushView& view) {
            Event marker(NET_EVENT_HISTORY_BEGIN);
            marker.setBusinessId(view.m_businessId);
            marker.setSceneId(0);
            marker.setContextId(view.m_uuid.c_str());
            BrushProto::Event message;
            ProtoEventHelper::getInstance()->toProtoEvent(&marker, &message, true);
            BrushLog::w(kTag, "send NET_EVENT_HISTORY_BEGIN");
            view.send(view.m_businessId, clientUuid, &message);
            BrushProto::EventHistory history;
            {
                std::lock_guard lists(view.m_listMutex);
                view.syncingClientId = clientUuid;
                // Copied under the list mutex and sent without it, so a long history does not
                // block those who add to the lists.
                history = view.eventHistory;
            }
            BrushLog::w(kTag, "send NET_EVENT_HISTORY_BEGIN count = %d", history.events_size());
            for (const BrushProto::Event& e : history.events()) view.send(view.m_businessId, clientUuid, &e);
            BrushLog::w(kTag, "send NET_EVENT_HISTORY_END");
            // The begin message is used again with its type changed, so both markers carry the
            // same ids.
            message.set_eventtype(NET_EVENT_HISTORY_END);
            view.send(view.m_businessId, clientUuid, &message);
            std::lock_guard lists(view.m_listMutex);
            view.syncingClientId.clear();
        }));
    } else {
        // Each participant's current tool is read here on the render thread, which owns the state
        // machines; the io thread then only sends.
        std::vector<BrushProto::Event> inState;
        for (auto& [id, manager] : m_stateManagers) {
            State* state = manager ? manager->getCurrentState() : nullptr;
            Event* e = state ? state->getInStateEvent() : nullptr;
            // Participants without a current tool, or whose state has no event to describe it, are
            // left out of the catch-up.
            if (!e) continue;
            BrushProto::Event m;
            ProtoEventHelper::getInstance()->toProtoEvent(e, &m, true);
            inState.push_back(std::move(m));
        }
        postIo(weakTask([version, clientUuid, inState](BrushView& view) {
            view.syncCurStateHistory(version, clientUuid, inState);
        }));
    }
}

// The current tools go first, then the state list, both between the markers, because the receiver
// accepts a replay only from a begin to an end of the same sender.
void BrushView::syncCurStateHistory(int, const std::string& clientUuid,
                                    std::vector<BrushProto::Event> inState)
{
    Event marker(NET_EVENT_HISTORY_BEGIN);
    marker.setBusinessId(m_businessId);
    marker.setSceneId(0);
    marker.setContextId(m_uuid.c_str());
    BrushProto::Event message;
    ProtoEventHelper::getInstance()->toProtoEvent(&marker, &message, true);
    // A snapshot taken before the sending starts; a setting saved later goes out as an event of
    // its own.
    std::vector<BrushProto::Event> states = getStateEvents();
    BrushLog::w(kTag, "send NET_EVENT_HISTORY_BEGIN_1 %d", static_cast<int>(states.size()) + 1);
    send(m_businessId, clientUuid, &message);
    {
        std::lock_guard lists(m_listMutex);
        syncingClientId = clientUuid;
    }
    for (const BrushProto::Event& m : inState) send(m_businessId, clientUuid, &m);
    for (const BrushProto::Event& m : states) send(m_businessId, clientUuid, &m);
    BrushLog::w(kTag, "send NET_EVENT_HISTORY_END_1");
    message.set_eventtype(NET_EVENT_HISTORY_END);
    send(m_businessId, clientUuid, &message);
    std::lock_guard lists(m_listMutex);
    syncingClientId.clear();
}

}  // namespace Brush2

namespace Brush2 {

// Without a graphics builder there is no cache, and the request is dropped, not kept for later.
void BrushView::load(int pageId, const std::string& path, int maxWidth, int maxHeight, int flags)
{
    if (m_resourceCacheManager) m_resourceCacheManager->loadTex(pageId, path, maxWidth, maxHeight, flags);
}

void BrushView::unload(int pageId, const std::string& path)
{
    if (m_resourceCacheManager) m_resourceCacheManager->unloadTex(pageId, path);
}

// Null when no cache exists, so callers have to cope with a missing texture.
gfx::Tex2d* BrushView::getTex(int pageId, const std::string& path)
{
    return m_resourceCacheManager ? m_resourceCacheManager->getTex(pageId, path) : nullptr;
}

}  // namespace Brush2
