#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "BrushEvent.pb.h"
#include "BrushView.pb.h"
#include "brush2/IBrushView.h"
#include "brush2/SceneCallback.h"
#include "brush2/callback/BrushMouseHitCallback.h"
#include "brush2/callback/BrushStateNotifyBiz.h"
#include "brush2/draw2d/BrushCanvas.h"
#include "brush2/gesture/Recognizer.h"
#include "brush2/io/TaskQueue.h"

class IScreenShot;

namespace Brush2 {

class BrushCallback;
class BrushContext;
class ResourceCacheManager;
class Recognizer;
class Shape;

// Codes only this view acts on: never saved, sent, or accepted from a peer or a file.
bool isLocalOnlyCode(int code);
// Whether every coordinate, pressure, float and shape value a unit carries is a finite number.
bool isFiniteUnit(const BrushProto::Event& message);

// x, y, width, height.
struct BrushRect2 {
    float x = 0, y = 0, width = 0, height = 0;
};

// One whiteboard: its pages, the participants' properties and state machines, the event history
// and the network path. Page, context and state work runs on the render thread; conversion,
// storing and sending of saved events on the io thread.
class BrushView : public SceneCallback, public BaseBrushView {
public:
    // Bounds against a peer that adds pages or participants without end.
    static constexpr int kMaxPages = 10000;
    static constexpr size_t kMaxContexts = 512;
    // A page holds the local context and one of each participant whose units reached it: the
    // contexts of all pages together are bounded too.
    static constexpr size_t kMaxPageContexts = size_t{1} << 17;
    // A replay with no unit for this long is over.
    static constexpr int64_t kReplayStallMs = 30000;

    BrushView(std::string uuid, int businessId, bool synergy, IBrushSendChannel* sendChannel);
    ~BrushView() override;

    void setWeakSelf(const std::shared_ptr<BrushView>& self) { m_weakSelf = self; }
    std::weak_ptr<BrushView> getWeakSelf() const { return m_weakSelf; }
    void destroy();
    bool isDestroyed() const { return m_isDestroyed.load(); }

    // SceneCallback
    int createSceneId() override { return m_sceneIdBuilder++; }
    bool pageInfo(int* curPage, int* pageCount) override;
    Scene* getPage(int pageNo) override;
    bool addPage(int pageNo, tagEventSource source) override;
    bool delPage(int pageNo, tagEventSource source) override;
    bool gotoPage(int pageNo, bool animation, tagEventSource source) override;
    bool copyPage(int pageNo, tagEventSource source) override;
    bool movePage(int from, int to, tagEventSource source) override;
    BrushProperty* addContextProperty(std::string contextId) override;
    void delContextProperty(std::string contextId) override;
    BrushProperty* getContextProperty(std::string contextId) override;
    BrushGlobalProperty* getGlobalProperty() override { return &m_globalProperty; }
    StateManager* getStateManager(std::string contextId) override;
    std::shared_ptr<GlobalStateMachine> getGlobalStateMachine() override { return m_globalStateMachine; }
    BrushCanvas* getCanvas() override { return &m_canvas; }
    bool getSynergy() override { return m_synergy; }
    void syncEvent(Event* event) override;
    IDownloader* getDownloader() override { return m_downloader; }
    BrushStateNotifyBiz* getBrushStateNotifyBiz() override { return &m_stateNotifyBiz; }
    BrushShapeCallback* getBrushShapeCallback() override { return m_brushShapeCallback; }
    BrushMaskLayerEventCallback* getMaskLayerCallback() override { return m_maskLayerCallback; }
    BrushMouseHitCallback* getBrushMouseHitCallback() override { return m_mouseHitCallback.get(); }
    bool isSyncingHistory() override;
    bool isOpeningPorject() override { return m_isOpeningProject.load(); }
    RichEditViewBuilder* getRichEditViewBuilder() override { return m_richEditViewBuilder; }
    void saveMode(Event* event) override;
    float getViewWidth() override { return m_viewWidth; }
    float getViewHeight() override { return m_viewHeight; }
    float getViewRatio() override { return m_viewRatio; }

    virtual Scene* getBgPage() { return m_bgPage; }
    virtual int getPageNo(Scene* page);
    Scene* getPageWithId(int id);
    // The shape of that id on the page of that id (not the background page), or null.
    std::shared_ptr<Shape> findShape(int pageId, const std::string& shapeId);
    void startPageAnimation(int previous, int current);
    void endPageAnimation();
    bool isPageAnimating() const { return m_isPageAnimating; }
    std::chrono::steady_clock::time_point getPageAnimStart() const { return m_pageAnimStart; }
    // One frame of the 200 ms page slide through the world's main camera; false when the frame is
    // to be drawn normally (no world, or the slide is over and has just ended).
    bool doPageAnimation(std::chrono::steady_clock::time_point now);
    // One frame: the page slide, a pending offscreen rendering, the frame queue, then both pages.
    void draw(float dt);
    // Functions run at the start of the next drawn frame (1000 slots; waits while full).
    TaskQueue<std::function<void()>>* getTaskQueue() { return m_taskQueue.get(); }
    void run();

    // IBrushView
    void setGraphicsBuilder(effects::IBrushGraphicsBuilder* builder) override;
    void requestRender() override;
    bool isBinding() override { return m_window != nullptr; }
    void bindWindow(gfx::IWindow* window) override;
    void unbindWindow() override;
    void failCaptures() override;
    int getBusinessId() override { return m_businessId; }
    const char* getUuid() override { return m_uuid.c_str(); }
    gfx::IWorld* getWorld() override;
    gfx::IWindow* getWindow() override { return m_window; }
    void updateViewSize(float width, float height, float ratio) override;
    void update() override;
    bool isQuiet() override;
    void wakeUp() override;
    void post(std::function<void()> fn) override;
    void postIo(std::function<void()> fn) override;
    int sendMotionEvent(MotionEvent* event, int pageNo) override;
    void postToolEvent(ToolEvent* event, int pageNo) override;
    void postToolEvent(EventType type, int intData1, int intData2, float floatData1, float floatData2,
                       const char* additional, const char* additional2, void* userData,
                       void (*callback)(BrushResult*, void*), int pageNo) override;
    void postKeyEvent(KeyEvent* event, int pageNo) override;
    void postKeyEvent(EventType type, int pageNo) override;
    void postDragEvent(DragEvent* event, int pageNo) override;
    void postShape2dEvent(Shape2dEvent* event, int pageNo) override;
    BrushResult sendEventObtainResult(Event* event, int pageNo) override;
    BrushResult sendToolEventObtainResult(EventType type, int pageNo, int intData1, int intData2,
                                          float floatData1, float floatData2, const char* additional,
                                          const char* additional2) override;
    ToolEvent* getCurMode() override { return &m_curMode; }
    void setSlideSize(int x, int y, int width, int height) override;
    void setIsServer(bool isServer) override;
    void startNetworkSync(tagNetSyncType type) override;
    void setDownloader(IDownloader* downloader) override { m_downloader = downloader; }
    void setBrushShapeCallback(BrushShapeCallback* callback) override { m_brushShapeCallback = callback; }
    void setBrushEventCallback(BrushEventCallback* callback) override
    {
        m_stateNotifyBiz.setBrushEventCallback(callback);
    }
    void setMaskLayerCallback(BrushMaskLayerEventCallback* callback) override
    {
        m_maskLayerCallback = callback;
    }
    // The host's data callback: kept by the view and handed to the current page.
    void setCallback(BrushCallback* callback);
    BrushCallback* getCallback() const { return m_callback.load(); }
    // The folder is the process's: mask-layer shapes find their pictures through the file manager.
    void setMaskLayerImageDir(std::string& dir) override;
    // Screen pixels per inch, set by the platform layer before the first gesture.
    void setDevicePPI(float ppi);
    // The local user's pen property `id` (1033): its handle and value, zero for other ids.
    BrushResult propertyQuery(int id);
    float getDevicePPI() const { return m_devicePPI; }

    // Event entry on the render thread.
    void triggerEvent(Event* event, int pageNo = -1);
    // Gestures: the recognizer per the five switches; the single-pointer gate of the draw gesture.
    void initGesture();
    void notifyMotionEvent(const MotionEvent& event);
    int handleMotionEvent(MotionEvent event);
    bool motionViewToCanvas(Scene* page, Event* event);
    Scene* getScene(Event* event);
    int64_t getCurrentEventTime() const;
    // Tests drive event times and replay deadlines with their own elapsed milliseconds.
    void setClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }
    bool triggerEventNotInState(Event* event);
    BrushResult triggerEventObtainReslut(Event* event, int pageNo);
    bool setCanvasScreen(int rows, int columns, int showIndex);
    void setInfScreen(bool on);
    void setMinScale(float value);
    void setMaxScale(float value);
    const BrushRect2& getSlideRect() const { return m_slideRect; }

    // History and sending.
    void saveHistory(Event* event, bool send);
    void send(int businessId, const std::string& clientUuid, const BrushProto::Event* message);
    void recordEventHistoryCnt();
    bool isCurHistoryCntChange();
    std::vector<BrushProto::Event> getStateEvents();
    BrushProto::EventHistory getEventHistory();
    unsigned getLastSerialNumber() const { return lastSerialNumber; }

    // Receiving.
    // On the receive thread, before a unit is handed over or relayed: false refuses it.
    bool screenNetUnit(const std::string& clientUuid, const BrushProto::Event& message);
    // Ends a replay the screening found stalled; called once the registry lock is let go.
    void endStalledReplay();
    void triggerEventFromNet(std::string clientUuid, Event* event, std::function<void(Event*)> callback);
    // Received events waiting for the render thread: one task takes every one of a view that
    // arrived while it waited last in the render queue.
    struct NetArrival {
        std::string client;
        std::unique_ptr<Event> event;
        std::function<void(Event*)> callback;
    };
    // Units of a view handed over and not yet taken: a sender waits while kNetBacklogMax do, so
    // a flood holds no more than the render queue's depth of them.
    // Taken units go back to their sender's thread to be freed (their events were made there) while
    // it still hands units over; the render thread frees them only once none waits.
    struct NetBacklog {
        std::mutex mutex;
        std::condition_variable room;
        size_t waiting = 0;
        std::vector<std::vector<NetArrival>> spent;
    };
    struct NetBatch {
        NetBatch(uint64_t owner, std::shared_ptr<NetBacklog> backlog) : owner(owner), backlog(std::move(backlog)) {}
        NetBatch(const NetBatch&) = delete;
        NetBatch& operator=(const NetBatch&) = delete;
        // Taken or discarded, its units leave the backlog (and are freed, or left to the sender).
        ~NetBatch();
        uint64_t owner;
        std::shared_ptr<NetBacklog> backlog;
        std::vector<NetArrival> arrivals;
    };
    static constexpr size_t kNetBatchMax = 64;
    static constexpr size_t kNetBacklogMax = 32768;
    // registerSender false replays stored events without making the sender a client.
    void doNetEvent(const std::string& clientUuid, Event* event, bool registerSender = true);
    bool getIsServer() const { return isServer.load(); }
    int getSyncState() const { return syncState.load(); }
    void syncHistory(Event* request, const std::string& clientUuid, tagNetSyncType type);
    void syncCurStateHistory(int version, const std::string& clientUuid,
                             std::vector<BrushProto::Event> inState);

    // Snapshots, project archives and event-history files.
    void serialize(BrushProto::View& out);
    // records: the page records read with it, which name the participants each page held.
    bool deserialize(BrushProto::View& in, const std::vector<BrushProto::Scene>& records);
    void serialize(BrushProto::Scene& out, int index);
    void deserialize(BrushProto::Scene& in, int index);
    int saveSnapshot(std::string path);
    int openSnapshot(std::string snapshotPath, std::string eventPath);
    int saveZipSnapshot(std::string zipPath);
    int openZipSnapshot(std::string zipPath);
    void clearSnapshotCache();
    // Most bytes an archive entry may unpack to (1 GiB); tests lower it.
    void setArchiveEntryLimit(uint64_t bytes) { m_archiveEntryLimit = bytes; }
    // Every participant's pens, colours and tool told to the host at once, as restored.
    void callbackAllProperty();
    int saveFile(std::string path);
    int openProject(std::string path, bool isSend);
    void openReplay(std::string path);
    // Tests replace the replay's pauses: between events, and while the render queue is full.
    void setReplaySleep(std::function<void(int ms)> sleep) { m_replaySleep = std::move(sleep); }
    void applyStoredEvent(Event* event);
    void slideToCanvas(Event* event);

    // Image textures of the shapes, through the page texture cache; nothing without a cache.
    void load(int pageId, const std::string& path, int maxWidth, int maxHeight, int flags);
    void unload(int pageId, const std::string& path);
    gfx::Tex2d* getTex(int pageId, const std::string& path);
    ResourceCacheManager* getResourceCacheManager() { return m_resourceCacheManager; }

    // Offscreen rendering of a page into a PNG file; the render loop serves one request a frame.
    struct OffScreenBean {
        int sceneId = 0;
        std::string path;
        int x = 0, y = 0, width = 0, height = 0;
        int level = 0;
        int screenshotType = 0;
        std::function<void(bool, std::string)> callback;
        int tileIndex = 0;
    };
    void savePng(int pageNo, int type, std::string path, int width, int height,
                 std::function<void(bool, std::string)> callback);
    bool hookRenderOffscreen();
    void cameraShowScreenByIdx(Scene* page, int type, int cell);
    void cameraScale(Scene* page, int type, float width, float height);
    const std::vector<OffScreenBean>& getOffScreenBeans() const { return m_offScreenBeans; }

    std::recursive_mutex& getMutex() { return m_mutex; }
    effects::IBrushGraphicsBuilder* getGraphicsBuilder() { return m_graphicsBuilder; }
    const BrushRect2& getSlideCanvasRect() const { return m_slideCanvasRect; }
    Scene* getCurScene() { return m_curScene; }
    int getCurPage() const { return m_curPage; }
    int getPageCount() const { return static_cast<int>(m_pages.size()); }
    size_t getStateManagerCount() const { return m_stateManagers.size(); }
    Scene* addScene(int pageNo, tagEventSource source);
    void reset(tagEventSource source);
    // How often the board was emptied: a file replay begun before an emptying plays no further.
    uint64_t resetCount() const { return m_resets.load(); }

private:
    bool addStateManager(const std::string& contextId);
    // A new participant: its machine, unless the bound refuses it.
    bool addParticipant(const std::string& contextId);
    // The participant's context on that page, made when it has none there; null when the bound
    // on page contexts refuses it.
    BrushContext* contextOn(Scene* page, const std::string& contextId);
    size_t pageContextCount() const;
    // Whether `more` page contexts stay within the bound; logs a refusal.
    bool contextsLeft(size_t more, const char* what) const;
    // Whether the id counter can name one more page (it never wraps onto ids in use).
    bool newPageIdLeft() const;
    // Whether `pages` pages of `perPage` contexts each stay within the bound; logs a refusal.
    void resetSceneIdBuilder() { m_sceneIdBuilder = 0; }
    void updateSlideSize(float width, float height);
    void runSaveTask();
    void endReplay();
    // Tells the host what undo and redo can do on the page shown, unless a replay or an opening
    // still holds reports back.
    void reportUndoState();
    bool replayStalled(int64_t now) const;
    std::function<void()> weakTask(std::function<void(BrushView&)> fn);

    std::atomic<bool> m_isDestroyed{false};
    std::weak_ptr<BrushView> m_weakSelf;
    std::atomic<int> syncState{0};
    int m_businessId;
    std::recursive_mutex m_mutex;
    std::string m_uuid;
    gfx::IWindow* m_window = nullptr;
    // Made and replaced on the view's thread, which reads it through this pointer; the slot owns
    // it, and a tile merge on the io thread takes a share from the slot, under its lock.
    IScreenShot* m_screenShot = nullptr;
    struct ScreenShotSlot {
        std::mutex mutex;
        std::shared_ptr<IScreenShot> shot;
        std::shared_ptr<IScreenShot> get();
    };
    std::shared_ptr<ScreenShotSlot> m_screenShotSlot = std::make_shared<ScreenShotSlot>();
    void setScreenShot(IScreenShot* shot);
    bool m_synergy;
    std::atomic<bool> isServer{false};
    int m_sceneIdBuilder = -1;
    std::vector<Scene*> m_pages;
    Scene* m_curScene = nullptr;
    Scene* m_bgPage = nullptr;
    int m_curPage = 1;
    std::unordered_map<std::string, BrushProperty*> properties;
    std::unordered_map<std::string, StateManager*> m_stateManagers;
    std::shared_ptr<GlobalStateMachine> m_globalStateMachine;
    std::string syncingClientId;
    float m_viewWidth = 0;
    float m_viewHeight = 0;
    float m_viewRatio = 1;
    BrushCanvas m_canvas;
    BrushStateNotifyBiz m_stateNotifyBiz;
    BrushMaskLayerEventCallback* m_maskLayerCallback = nullptr;
    std::atomic<BrushCallback*> m_callback{nullptr};
    std::unique_ptr<BrushMouseHitCallback> m_mouseHitCallback;
    BrushShapeCallback* m_brushShapeCallback = nullptr;
    ToolEvent m_curMode;
    IBrushSendChannel* m_sendChannel;
    std::unordered_map<int, MotionEvent> m_lastMotionEvents;
    IDownloader* m_downloader = nullptr;
    bool m_isSlide = false;
    BrushRect2 m_slideRect;
    BrushRect2 m_slideCanvasRect;
    RichEditViewBuilder* m_richEditViewBuilder = nullptr;
    std::atomic<int> pendingIoCount{0};
    int savedHistoryCount = -1;
    BrushGlobalProperty m_globalProperty;
    int64_t m_activePointId = 1;
    std::function<int64_t()> m_clock;
    int64_t m_startTime;
    effects::IBrushGraphicsBuilder* m_graphicsBuilder = nullptr;
    // Owns m_graphicsBuilder; the screenshot object made from it holds a share, since it reads the
    // builder's world and a merge on the io thread may keep it past a new builder.
    std::shared_ptr<effects::IBrushGraphicsBuilder> m_builderOwner;
    // Builders replaced by another (or by none): kept, with their worlds, until the view's pages are gone.
    std::vector<std::shared_ptr<effects::IBrushGraphicsBuilder>> m_retiredBuilders;
    ResourceCacheManager* m_resourceCacheManager = nullptr;
    std::vector<OffScreenBean> m_offScreenBeans;
    std::unique_ptr<TaskQueue<std::function<void()>>> m_taskQueue;
    std::chrono::steady_clock::time_point m_pageAnimStart;
    bool m_isPageAnimating = false;
    int m_pageAnimFromPage = 0;
    std::atomic<bool> m_isOpeningProject{false};
    std::atomic<uint64_t> m_resets{0};
    Event lastNetEvent;
    // Tells this view's waiting batches of received events from another's.
    static uint64_t newNetBatchOwner();
    const uint64_t m_netBatchOwner = newNetBatchOwner();
    const std::shared_ptr<NetBacklog> m_netBacklog = std::make_shared<NetBacklog>();
    void takeNetBatch(NetBatch& batch);
    // While a replay is received: the shown page's strokes whose geometry was built ahead of the
    // frame that ends it (the page, and how many of its shapes in order).
    void buildReplayedStrokes();
    Scene* m_builtPage = nullptr;
    size_t m_builtShapes = 0;
    unsigned lastSerialNumber = 0;

    // The lists, guarded apart from the view mutex so the io thread never waits for a frame.
    std::mutex m_listMutex;
    BrushProto::EventHistory eventHistory;
    std::list<BrushProto::Event> stateEvents;
    // The kept 1045 setting per (parameter, context): replaced in constant time.
    std::map<std::pair<int, std::string>, std::list<BrushProto::Event>::iterator> m_settingIndex;

    // Saved events in serial order, waiting for the io thread; posted after the view mutex is let go.
    struct Staged {
        Event* event;
        bool send;
        uint64_t board;  // the reset count it was saved under
    };
    std::mutex m_outboxMutex;
    std::deque<Staged> m_outbox;

    // Who may open a replay to this view, and which context each client of a server speaks for.
    std::mutex m_netGateMutex;
    // Requests sent and not yet answered: each opens one replay, a repeated one ignored whole.
    int m_syncRequested = 0;
    std::string m_replaySender;
    // Between the host's own begin and end markers (posted, not yet handled): the catch-up it
    // feeds may hold this participant's earlier events.
    bool m_hostReplay = false;
    // When the open replay counts as stalled (a unit from its sender moves it on); read without
    // the gate, so the render thread's checks never wait for the receive thread's screening.
    static constexpr int64_t kNoReplay = INT64_MAX;
    std::atomic<int64_t> m_replayStallAfter{kNoReplay};
    // Set by the screening when the replay went quiet: the render thread ends it.
    std::atomic<bool> m_replayEndDue{false};
    std::unordered_map<std::string, std::string> m_clientContexts;

    std::function<void(int)> m_replaySleep;
    uint64_t m_archiveEntryLimit = uint64_t{1} << 30;
    void waitPendingIo();

    void palmBegin(const MultiFingerGesture::Context& c);
    void palmMove(const MultiFingerGesture::Context& c);
    void palmEnd(const MultiFingerGesture::Context& c);
    std::mutex m_recognizerMutex;
    Recognizer* m_recognizer = nullptr;
    ToolEvent m_eraserBeforeMode;
    HandleValue<float> m_eraserBeforeWidth;
    float m_devicePPI = 118;
};

}  // namespace Brush2
