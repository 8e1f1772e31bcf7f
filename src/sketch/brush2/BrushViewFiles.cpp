#include <unzip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "brush2/BrushContext.h"
#include "brush2/BrushView.h"
#include "brush2/Scene.h"
#include "brush2/event/ProtoEventHelper.h"
#include "brush2/io/BrushFileManager.h"
#include "brush2/io/BrushOperationThread.h"
#include "brush2/io/zuvi/ZuviSnapshoot.h"
#include "brush2/render/RenderThread.h"
#include "common/TimerHelper.h"
#include "common/ZipTask.h"
#include "icore/BrushLog.h"

namespace Brush2 {

namespace {

const char* kTag = "BrushView";

void removeIfThere(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

long long nowMs()
{
    return TimerHelper::nowMS();
}

// Copies one named entry of an archive to a file; false when the entry is missing or unreadable,
// or when it unpacks to more than `limit` bytes (an archive comes from another participant: a
// few packed bytes must not fill the disk).
bool extractEntry(unzFile zip, const char* name, const std::string& outPath, uint64_t limit)
{
    if (unzLocateFile(zip, name, 1) != UNZ_OK) return false;
    if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    bool ok = static_cast<bool>(out);
    char buf[1 << 14];
    int n = 0;
    uint64_t total = 0;
    while (ok && (n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0) {
        total += static_cast<uint64_t>(n);
        if (total > limit) {
            BrushLog::e(kTag, "BrushView::openZipSnapshot entry %s larger than %llu bytes refused", name,
                        static_cast<unsigned long long>(limit));
            ok = false;
            break;
        }
        ok = static_cast<bool>(out.write(buf, n));
    }
    if (n < 0) ok = false;
    if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;  // also the checksum
    out.close();
    if (!ok) removeIfThere(outPath);
    return ok;
}

// The view's uuid (the host's user id) names its temporary files and folder, which are written
// and removed: only letters, digits, '-' and '_' of it make the name, so it cannot reach out of
// the folder it is put in.
std::string fileNameOf(const std::string& uuid)
{
    std::string name = uuid;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    return name.empty() ? std::string("board") : name;
}

// A file is outside input too (a late joiner's archive comes from another participant), screened
// as a peer's unit is. The history-sync and presence codes are spoken between live views and never
// stored; from a file a begin marker would stop drawing and a request would send the history to
// everyone.
bool isStoredUnit(const BrushProto::Event& unit)
{
    const int code = unit.eventtype();
    return !isLocalOnlyCode(code) && (code < NET_EVENT_HISTORY_REQUEST || code > NET_EVENT_ONLINE) &&
           isFiniteUnit(unit);
}

bool readHistory(const std::string& path, BrushProto::EventHistory& history, bool& found)
{
    std::ifstream in(path, std::ios::binary);
    found = static_cast<bool>(in);
    if (!found) return true;
    return history.ParseFromIstream(&in);
}

}  // namespace

void BrushView::waitPendingIo()
{
    while (pendingIoCount.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// ---- records -----------------------------------------------------------------------------

void BrushView::serialize(BrushProto::View& out)
{
    out.set_versioncode(1);
    out.set_businessid(m_businessId);
    out.set_uuid(m_uuid);
    out.set_viewwidth(m_viewWidth);
    out.set_viewheight(m_viewHeight);
    out.set_canvaswidth(m_canvas.getCanvasWidth());
    out.set_canvasheight(m_canvas.getCanvasHeight());
    out.set_slidewidth(m_isSlide ? m_slideRect.width : m_viewWidth);
    out.set_slideheight(m_isSlide ? m_slideRect.height : m_viewHeight);
    for (auto& [id, property] : properties) {
        BrushProto::Context* c = out.add_contexts();
        c->set_contextid(id);
        property->serialize(c->mutable_property());
        if (StateManager* manager = getStateManager(id)) manager->serialize(*c->mutable_statemachine());
    }
    out.set_sceneindex(m_curPage);
    out.set_scenecount(static_cast<int>(m_pages.size()));
    out.set_sceneidbuilder(m_sceneIdBuilder);
    ProtoEventHelper::getInstance()->toProtoEvent(&lastNetEvent, out.mutable_lastevent(), false);
}

namespace {
// A view always has one page: a record without a page count (or with 0) leaves that one.
// Negative or huge counts are corrupt: -1.
int pageCountOf(const BrushProto::View& in, int most)
{
    if (in.scenecount() < 0 || in.scenecount() > most) return -1;
    return in.scenecount() == 0 ? 1 : in.scenecount();
}

// The ids the pages will have once opened: a page with a record takes the record's, the others
// keep the one they are made with (their index). False when two pages would share one, or one
// would take the background page's: an event, the texture cache and the page lookups name a page
// by its id, so the second page's strokes would land on the first.
bool pageIdsOf(int pages, const std::vector<BrushProto::Scene>& records, int backgroundId, int* highest)
{
    std::unordered_set<int> seen;
    *highest = -1;
    for (int i = 0; i < pages; ++i) {
        const int id = i < static_cast<int>(records.size()) ? records[i].sceneid() : i;
        if (id == backgroundId || !seen.insert(id).second) return false;
        *highest = std::max(*highest, id);
    }
    return true;
}

// The pages of a file each of its participants opens on, by page index: those whose record names
// it (a page's record holds one selection entry for each context the page had). As live, a page
// holds only the contexts whose units reached it; the others come on first use. A participant with
// a machine also opens on the page shown (index shown), where its machine is restored. *total
// counts every context the pages get, one local each included.
std::unordered_map<std::string, std::vector<int>> pagesOfContexts(int pages, int shown, const BrushProto::View& in,
                                                                  const std::vector<BrushProto::Scene>& records,
                                                                  size_t* total)
{
    std::unordered_map<std::string, std::vector<int>> on;
    std::unordered_map<std::string, std::unordered_set<int>> seen;
    *total = static_cast<size_t>(pages);
    auto put = [&](const std::string& id, int page) {
        if (!on.count(id) || !seen[id].insert(page).second) return;
        on[id].push_back(page);
        ++*total;
    };
    for (const BrushProto::Context& c : in.contexts()) on[c.contextid()];
    for (const BrushProto::Context& c : in.contexts())
        if (c.has_statemachine() && shown >= 0 && shown < pages) put(c.contextid(), shown);
    for (int i = 0; i < pages && i < static_cast<int>(records.size()); ++i)
        for (const BrushProto::SelectionManager& entry : records[i].selectionmanager()) put(entry.contextid(), i);
    return on;
}
}  // namespace

bool BrushView::deserialize(BrushProto::View& in, const std::vector<BrushProto::Scene>& records)
{
    const int pages = pageCountOf(in, kMaxPages);
    // The page shown is one of the file's (0: not written, the first): going to a later one would
    // make the pages up to it past the bounds below, and page records past the counted pages
    // would land on them unchecked.
    const int current = in.sceneindex() == 0 ? 1 : in.sceneindex();
    size_t pageContexts = 0;
    const auto pagesOf = pagesOfContexts(std::max(pages, 0), current - 1, in, records, &pageContexts);
    // The same bounds as live: a board that kept within them opens.
    if (pages < 1 || current < 1 || current > pages || in.contexts_size() > static_cast<int>(kMaxContexts) ||
        pageContexts > kMaxPageContexts) {
        BrushLog::e(kTag, "BrushView::deserialize refused: %d pages, page %d shown, %d contexts, %zu page contexts",
                    in.scenecount(), in.sceneindex(), in.contexts_size(), pageContexts);
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_canvas = BrushCanvas();
    m_viewWidth = 0;
    m_viewHeight = 0;
    updateViewSize(in.canvaswidth(), in.canvasheight(), 1);
    if (in.viewwidth() != in.canvaswidth() && in.viewheight() != in.canvasheight())
        updateViewSize(in.viewwidth(), in.viewheight(), 1);
    reset(EVENT_SOURCE_RESTORE);
    for (int i = 1; i < pages; ++i) addScene(i + 1, EVENT_SOURCE_RESTORE);
    m_sceneIdBuilder = in.sceneidbuilder();
    gotoPage(current, false, EVENT_SOURCE_RESTORE);
    for (const BrushProto::Context& c : in.contexts()) {
        BrushLog::w(kTag, "BrushView::deserialize uuid = %s", c.contextid().c_str());
        addContextProperty(c.contextid())->deserialize(c.property());
        for (int i : pagesOf.at(c.contextid())) m_pages[static_cast<size_t>(i)]->addContext(c.contextid());
        if (!addStateManager(c.contextid())) continue;
        if (StateManager* manager = getStateManager(c.contextid())) {
            BrushContext* context = m_curScene->getContext(c.contextid());
            manager->deserialize(context ? context : m_curScene->getLocalContext(), c.statemachine());
        }
    }
    if (in.has_lastevent())
        BrushLog::w(kTag, "BrushView::deserialize lastEvent uuid = %s, serialNumber = %u, eventType = %d",
                    in.lastevent().contextid().c_str(), in.lastevent().serialnumber(),
                    in.lastevent().eventtype());
    return true;
}

void BrushView::serialize(BrushProto::Scene& out, int index)
{
    if (index >= 0 && index < static_cast<int>(m_pages.size())) m_pages[index]->serialize(out);
}

void BrushView::deserialize(BrushProto::Scene& in, int index)
{
    // Records beyond the pages have no page to go to.
    if (index >= 0 && index < static_cast<int>(m_pages.size())) m_pages[index]->deserialize(in);
}

// ---- snapshots ---------------------------------------------------------------------------

int BrushView::saveSnapshot(std::string path)
{
    if (isOpeningPorject() || m_canvas.getCanvasWidth() < 2) return -1;
    const long long start = nowMs();
    BrushLog::w(kTag, "BrushView::saveSnapshot start path = %s", path.c_str());
    std::lock_guard lock(m_mutex);
    removeIfThere(path);
    BrushProto::View view;
    serialize(view);
    ZuviSnapshoot writer;
    int result = 1;
    if (!writer.encodeBrushView(path, view)) {
        BrushLog::e(kTag, "BrushView::saveSnapshot Failed to encodeBrushView");
        result = 0;
    } else {
        const int count = static_cast<int>(m_pages.size());
        for (int i = 0; i < count && result == 1; ++i) {
            BrushProto::Scene scene;
            serialize(scene, i);
            if (!writer.addEncodeScene(scene, i + 1 == count)) {
                BrushLog::e(kTag, "BrushView::saveSnapshot page %d not written", i + 1);
                result = 0;
            }
        }
    }
    writer.close();
    if (result != 1) removeIfThere(path);
    BrushLog::w(kTag, "BrushView::saveSnapshot end time = %ld(ms)", static_cast<long>(nowMs() - start));
    return result;
}

int BrushView::openSnapshot(std::string snapshotPath, std::string eventPath)
{
    std::lock_guard lock(m_mutex);
    BrushLog::w(kTag, "BrushView::openSnapshot deserialize start");
    // Read and checked whole before anything of the view changes.
    BrushProto::View view;
    std::vector<BrushProto::Scene> scenes;
    bool gotView = false;
    const bool decoded = ZuviSnapshoot().decode(
        snapshotPath,
        [&](BrushProto::View* v) {
            view = *v;
            gotView = true;
        },
        [&](BrushProto::Scene* s, int index) {
            // Only the counted pages take a record: a file of tiny records past them would
            // otherwise be held whole, many times its own size.
            if (index < pageCountOf(view, kMaxPages)) scenes.push_back(*s);
        });
    if (!decoded || !gotView || pageCountOf(view, kMaxPages) < 1) {
        BrushLog::e(kTag, "BrushView::openSnapshot error : file not exist or file data error");
        return 0;
    }
    int highestId = -1;
    if (!pageIdsOf(pageCountOf(view, kMaxPages), scenes, m_bgPage->getSceneId(), &highestId)) {
        BrushLog::e(kTag, "BrushView::openSnapshot error : page ids repeat");
        return 0;
    }
    // Ids are handed out counting up: a board of full pages must still find new ones.
    constexpr int kHighestCounter = std::numeric_limits<int>::max() - kMaxPages;
    if (highestId >= kHighestCounter || view.sceneidbuilder() > kHighestCounter) {
        BrushLog::e(kTag, "BrushView::openSnapshot error : page ids or counter out of range");
        return 0;
    }
    // The next page's id must be new: a counter at or below a page's id (or the background
    // page's) would hand it out again.
    highestId = std::max(highestId, m_bgPage->getSceneId());
    if (view.sceneidbuilder() <= highestId) view.set_sceneidbuilder(highestId + 1);
    BrushProto::EventHistory history;
    bool haveEvents = false;
    if (!readHistory(eventPath, history, haveEvents)) {
        BrushLog::e(kTag, "BrushView::openSnapshot event file data error");
        return 0;
    }
    m_isOpeningProject = true;
    m_globalStateMachine = GlobalStateMachine::create();
    const float width = m_viewWidth, height = m_viewHeight;
    if (!deserialize(view, scenes)) {
        m_isOpeningProject = false;
        BrushLog::e(kTag, "BrushView::openSnapshot error : file not exist or file data error");
        return 0;
    }
    for (size_t i = 0; i < scenes.size(); ++i) deserialize(scenes[i], static_cast<int>(i));
    updateViewSize(width, height, 1);
    if (!haveEvents) {
        BrushLog::w(kTag, "BrushView::openSnapshot event file not found");
    } else {
        for (int i = 0; i < history.events_size(); ++i) {
            if (!isStoredUnit(history.events(i))) continue;
            std::unique_ptr<Event> e(
                ProtoEventHelper::getInstance()->fromProtoEvent(history.mutable_events(i), true));
            // Stored events are applied as received ones, but nobody is made a client by them.
            doNetEvent("", e.get(), false);
        }
    }
    m_isOpeningProject = false;
    m_stateNotifyBiz.setSuppressed(isSyncingHistory());
    BrushLog::w(kTag, "BrushView::openSnapshot deserialize end");
    callbackAllProperty();
    reportUndoState();
    return 1;
}

int BrushView::saveZipSnapshot(std::string zipPath)
{
    if (zipPath.empty()) {
        BrushLog::w(kTag, "BrushView::saveZipSnapshot filePath = error");
        return 0;
    }
    const long long start = nowMs();
    BrushLog::w(kTag, "BrushView::saveZipSnapshot start filePath = %s", zipPath.c_str());
    std::lock_guard lock(m_mutex);
    const size_t slash = zipPath.rfind('/');
    // Without a folder in the target the temporary snapshot goes to the working folder.
    const std::string folder = slash == std::string::npos ? std::string() : zipPath.substr(0, slash + 1);
    const std::string snapshot = folder + fileNameOf(m_uuid) + ".snapshot";
    const std::string partial = zipPath + "." + fileNameOf(m_uuid) + ".part";
    int r = saveSnapshot(snapshot);
    if (r == 1) {
        removeIfThere(partial);
        BrushLog::w(kTag, "BrushView::saveZipSnapshot zip start");
        std::vector<utils::FileInfoPair> files{{snapshot, "snapshot.zuvi"}};
        std::string out = partial;
        const int code = utils::ZipTask::compressFiles(files, out, 9);
        std::error_code ec;
        // Written beside the target first: a failed save leaves the previous archive as it was.
        if (code == 0) std::filesystem::rename(partial, zipPath, ec);
        if (code != 0 || ec) {
            BrushLog::e(kTag, "BrushView::saveZipSnapshot zip error = %d", code != 0 ? code : ec.value());
            removeIfThere(partial);
            r = -2;
        } else {
            BrushLog::w(kTag, "BrushView::saveZipSnapshot zip success");
        }
    }
    removeIfThere(snapshot);
    BrushLog::w(kTag, "BrushView::saveZipSnapshot end time = %ld(ms)", static_cast<long>(nowMs() - start));
    return r;
}

int BrushView::openZipSnapshot(std::string zipPath)
{
    const long long start = nowMs();
    BrushLog::w(kTag, "BrushView::openZipSnapshot start, filePath = %s", zipPath.c_str());
    // A folder of this open's own: every client of the user shares the temporary folder, and one
    // opening the same board meanwhile would extract into it and remove it under this one.
    std::string made = BrushFileManager::getInstance()->getTempDir() + fileNameOf(m_uuid) + "-XXXXXX";
    if (!::mkdtemp(made.data())) {
        BrushLog::e(kTag, "BrushView::openZipSnapshot no extraction folder in %s",
                    BrushFileManager::getInstance()->getTempDir().c_str());
        return 0;
    }
    const std::string dir = made + "/";
    std::error_code ec;
    const std::string snapshot = dir + "snapshot.zuvi", events = dir + "event.zuvi";
    removeIfThere(snapshot);
    removeIfThere(events);
    int result = 0;
    // Only the two entries this system reads are taken out; nothing else of the archive is written.
    if (unzFile zip = unzOpen64(zipPath.c_str())) {
        if (extractEntry(zip, "snapshot.zuvi", snapshot, m_archiveEntryLimit)) {
            extractEntry(zip, "event.zuvi", events, m_archiveEntryLimit);
            result = openSnapshot(snapshot, events);
        } else {
            BrushLog::e(kTag, "BrushView::openZipSnapshot unzip error code = %d", -108);
        }
        unzClose(zip);
    } else {
        BrushLog::e(kTag, "BrushView::openZipSnapshot unzip error code = %d", 4);
    }
    std::filesystem::remove_all(dir, ec);
    BrushLog::w(kTag, "BrushView::openZipSnapshot end, code = %d(%s), use time = %ld(ms)", result,
                result == 1 ? "success" : "error", static_cast<long>(nowMs() - start));
    return result;
}

void BrushView::clearSnapshotCache()
{
    const std::string t = BrushFileManager::getInstance()->getTempDir();
    removeIfThere(t + fileNameOf(m_uuid) + ".snapshot");
    removeIfThere(t + fileNameOf(m_uuid) + ".event");
}

// ---- event-history file ------------------------------------------------------------------

int BrushView::saveFile(std::string path)
{
    waitPendingIo();
    BrushProto::EventHistory history = getEventHistory();
    BrushLog::w(kTag, "EventLog BrushView::saveFile event count = %d filePath = %s", history.events_size(),
                path.c_str());
    // Written beside the target and put in its place only when whole: a failed write (a full
    // disk) keeps the file saved before.
    const std::string partial = path + "." + fileNameOf(m_uuid) + ".part";
    bool written = false;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        written = out && history.SerializeToOstream(&out) && out.flush();
        out.close();
        written = written && !out.fail();
    }
    std::error_code ec;
    if (written) std::filesystem::rename(partial, path, ec);
    if (written && !ec) {
        BrushLog::w(kTag, "EventLog BrushView::saveFile success");
        return 1;
    }
    removeIfThere(partial);
    BrushLog::e(kTag, "EventLog BrushView::saveFile Failed to write event history.");
    return 0;
}

void BrushView::applyStoredEvent(Event* event)
{
    Scene* page = getScene(event);
    if (!page) {
        BrushLog::e(kTag, "EventLog BrushView::openProject error : can't find sceneId = %d",
                    event->getSceneId());
        return;
    }
    const int code = event->getEventType();
    if (code < 2001 || code > 2998) BrushLog::d(kTag, "BrushView::openProject eventType = %d", code);
    slideToCanvas(event);
    page->handleEvent(event, EVENT_SOURCE_RESTORE);
}

int BrushView::openProject(std::string path, bool isSend)
{
    waitPendingIo();
    ToolEvent close(LOCAL_SHOW_TEXT_SHAPE, 1, -1, 0, 0, nullptr, nullptr);
    triggerEvent(&close, -1);
    BrushProto::EventHistory history;
    bool found = false;
    if (!readHistory(path, history, found)) {
        BrushLog::e(kTag, "EventLog BrushView::openProject Failed to parse eventHistory.");
        return 0;
    }
    if (!found)
        BrushLog::d(kTag, "EventLog BrushView::openProject %s: File not found.  Creating a new file.",
                    path.c_str());
    m_isOpeningProject = true;
    reset(EVENT_SOURCE_RESTORE);
    {
        std::lock_guard lists(m_listMutex);
        eventHistory.set_versioncode(history.versioncode());
    }
    {
        std::lock_guard lock(m_mutex);
        BrushLog::w(kTag, "EventLog BrushView::openProject - start - event count = %d",
                    history.events_size());
        for (int i = 0; i < history.events_size(); ++i) {
            if (!isStoredUnit(history.events(i))) continue;
            std::unique_ptr<Event> e(
                ProtoEventHelper::getInstance()->fromProtoEvent(history.mutable_events(i), true));
            if (!getScene(e.get())) {
                BrushLog::e(kTag, "EventLog BrushView::openProject error : can't find sceneId = %d",
                            e->getSceneId());
                continue;
            }
            applyStoredEvent(e.get());
            saveHistory(e.get(), isSend);
        }
        // A page slide begun before the open would play over the opened board.
        if (m_isPageAnimating) endPageAnimation();
        m_isOpeningProject = false;
        reportUndoState();
    }
    waitPendingIo();
    BrushLog::w(kTag, "EventLog BrushView::openProject - end - event count = %d",
                getEventHistory().events_size());
    return 1;
}

namespace {

// A replay under way on the io thread: the events to play and where it stands.
struct ReplayJob {
    std::weak_ptr<BrushView> view;
    std::shared_ptr<BrushProto::EventHistory> history;
    std::function<void(int)> sleep;
    uint64_t board = 0;  // the view's reset count the replay began on
    int next = 0;
    uint32_t previous = 0;
    std::shared_ptr<Event> held;  // converted, not yet taken by the render thread
};

// The replay's pauses, its pace and its waits for room, go through the view's hook when it has one.
void pause(const ReplayJob& job, int ms)
{
    if (job.sleep)
        job.sleep(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Plays events until another io task waits or the render queue is full, then goes to the back
// of the io queue. The render thread may be waiting for io tasks queued behind the replay (a
// save waits for the history), so the replay never waits for room in the render queue, and
// never keeps those tasks waiting for the rest of its events.
void runReplay(const std::shared_ptr<ReplayJob>& job)
{
    BrushOperationThread* io = BrushThreadManager::getIoThread();
    BrushProto::EventHistory& history = *job->history;
    for (;;) {
        if (!job->held) {
            while (job->next < history.events_size() && !isStoredUnit(history.events(job->next))) ++job->next;
            if (job->next >= history.events_size()) return;
            const int i = job->next++;
            const uint32_t time = static_cast<uint32_t>(history.events(i).eventtime());
            if (i > 0) {
                const int32_t d = static_cast<int32_t>(time - job->previous);
                if (d > 0) pause(*job, std::min(d, 50));
            }
            job->held.reset(ProtoEventHelper::getInstance()->fromProtoEvent(history.mutable_events(i), true));
            job->previous = time;
        }
        {
            // A board emptied since (another file opened, a catch-up begun) is not the one replayed.
            std::shared_ptr<BrushView> view = job->view.lock();
            if (!view || view->resetCount() != job->board) return;
        }
        const RenderThread::Offer offer =
            RenderThread::get()->tryPost([weak = job->view, e = job->held, board = job->board] {
                if (auto view = weak.lock()) {
                    std::lock_guard lock(view->getMutex());
                    if (view->resetCount() == board) view->applyStoredEvent(e.get());
                }
            });
        if (offer == RenderThread::Offer::refused) return;
        if (offer == RenderThread::Offer::taken) job->held.reset();
        if (offer == RenderThread::Offer::full)
            pause(*job, 2);
        else if (!io->hasWaiting())
            continue;
        io->post([job] { runReplay(job); });
        return;
    }
}

}  // namespace

void BrushView::openReplay(std::string path)
{
    waitPendingIo();
    auto history = std::make_shared<BrushProto::EventHistory>();
    bool found = false;
    if (!readHistory(path, *history, found)) {
        BrushLog::e(kTag, "Failed to parse eventHistory.");
        return;
    }
    if (!found) BrushLog::d(kTag, "%s: File not found.  Creating a new file.", path.c_str());
    reset(EVENT_SOURCE_RESTORE);
    auto job = std::make_shared<ReplayJob>();
    job->view = m_weakSelf;
    job->history = std::move(history);
    job->sleep = m_replaySleep;
    job->board = resetCount();
    BrushThreadManager::getIoThread()->post([job] { runReplay(job); });
}

}  // namespace Brush2

namespace Brush2 {

void BrushView::callbackAllProperty()
{
    BrushStateNotifyBiz& n = m_stateNotifyBiz;
    n.onPageChanged(m_curPage, static_cast<int>(m_pages.size()), EVENT_SOURCE_RESTORE);
    for (auto& [id, p] : properties) {
        if (!p) continue;
        const char* c = id.c_str();
        auto W = [&](int code, const HandleValue<float>& v) {
            n.onWidthChanged(c, PROPERTY_NAME(code), v.handle, v.value * 1600, EVENT_SOURCE_RESTORE);
        };
        auto C = [&](int code, const HandleValue<unsigned>& v) {
            n.onColorChanged(c, PROPERTY_NAME(code), v.handle, static_cast<int>(v.value),
                             EVENT_SOURCE_RESTORE);
        };
        W(1001, p->normalWidth);
        C(2001, p->normalColor);
        W(1007, p->dazzlingWidth);
        W(1004, p->smileWidth);
        W(1006, p->eraserWidth);
        W(1003, p->magicWidth);
        C(2002, p->magicFgColor);
        W(1012, p->svgWidth);
        C(2009, p->svgColor);
        W(1013, p->dottleWidth);
        C(2010, p->dottleColor);
        W(1014, p->straightLineWidth);
        C(2011, p->straightLineColor);
        W(1011, p->artPenWidth);
        C(2008, p->artPenColor);
        W(1009, p->artCrayonWidth);
        C(2006, p->artCrayonColor);
        W(1010, p->artMarkerWidth);
        C(2007, p->artMarkerColor);
        W(1008, p->artC2H4Width);
        C(2005, p->artC2H4Color);
        C(4001, {-1, static_cast<unsigned>(p->fontColor)});
        C(4002, {-1, static_cast<unsigned>(p->backgroundColor)});
        C(4003, {-1, static_cast<unsigned>(p->underlineColor)});
        W(4004, {-1, p->fontSizeF});
    }
    for (auto& [id, manager] : m_stateManagers) {
        State* state = manager ? manager->getCurrentState() : nullptr;
        if (auto* tool = dynamic_cast<ToolEvent*>(state ? state->getInStateEvent() : nullptr))
            n.onToolEventChanged(id.c_str(), tool, EVENT_SOURCE_RESTORE);
    }
}

}  // namespace Brush2
