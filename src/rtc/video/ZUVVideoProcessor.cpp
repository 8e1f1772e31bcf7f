/*
 * Sends camera frames to the delegate either untouched, through the beauty engine, through the
 * replacement engine, or through both in that order. onVideoFrame picks the route on the caller's
 * thread, and the engines then work in tasks on two serial queues. Beauty results come back
 * through a static callback that passes them on to replacement when that is on. The mode flags are
 * read again at the later stages, so a frame in flight is dropped once its effect is switched off.
 * Tasks and callbacks hold shared or weak references to the processor, so it must be owned by a
 * shared_ptr, as create() arranges.
 */
#include "ZUVVideoProcessor.h"

#include "VideoLog.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace zuv::rtc {

namespace {

std::int64_t nowMsAsUs()
{
    using namespace std::chrono;
    // Cutting to milliseconds first makes the last three digits zero: 1234567 us becomes 1234000.
    // The steady clock is not wall time.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() * 1000;
}

media::VideoFrame processedFrame(std::shared_ptr<const media::I420Buffer> buffer)
{
    media::VideoFrame frame;
    frame.buffer = std::move(buffer);
    frame.rotation = 0;
    frame.rtpTimestamp = 0;
    // The stamp is the moment the effect finished; the capture time of the source frame is not
    // carried over.
    frame.timestampUs = nowMsAsUs();
    return frame;
}

// The effect engines take chroma planes of (w / 2) x (h / 2); an odd size would make them
// read past the planes' real strides, so such frames pass the effects untouched.
bool effectsCanTake(const media::VideoFrame& frame)
{
    return frame.buffer && frame.width() > 0 && frame.height() > 0 && frame.width() % 2 == 0 &&
           frame.height() % 2 == 0;
}

// The frame's largest even-sized part from its top left corner: an odd last row or column dropped.
media::VideoFrame evenPart(const media::VideoFrame& frame)
{
    const media::I420Buffer& b = *frame.buffer;
    media::VideoFrame part = frame;
    // Clearing the lowest bit rounds down to even: 641 x 481 becomes 640 x 480. A size of 1 would
    // become 0, so callers must pass at least 2 x 2.
    part.buffer = media::I420Buffer::copy(frame.width() & ~1, frame.height() & ~1, b.dataY(), b.strideY(), b.dataU(),
                                          b.strideU(), b.dataV(), b.strideV());
    return part;
}

std::string makeLogFolder(const std::string& root, const char* leaf)
{
    std::filesystem::path dir = std::filesystem::path(root) / leaf;
    std::error_code ignored;
    // A failure is ignored and the path is returned all the same, so a missing log folder does not
    // stop an engine from being made.
    std::filesystem::create_directories(dir, ignored);
    return dir.string();
}

std::string executableName()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("ZUVMeeting") : exe.filename().string();
}

// The mutex and the slot are function statics, built on first use, so code running during static
// initialisation elsewhere can already call the setter.
std::mutex& makersMutex()
{
    static std::mutex m;
    return m;
}
VideoEffectEngineMakers& makersSlot()
{
    static VideoEffectEngineMakers makers;
    return makers;
}

}  // namespace

void setDefaultVideoEffectEngineMakers(VideoEffectEngineMakers makers)
{
    std::lock_guard lock(makersMutex());
    makersSlot() = std::move(makers);
}

// Returns a copy, so a processor keeps the makers it was created with when the defaults change
// later.
VideoEffectEngineMakers defaultVideoEffectEngineMakers()
{
    std::lock_guard lock(makersMutex());
    return makersSlot();
}

ZUVVideoProcessor::Folders ZUVVideoProcessor::defaultFolders()
{
    Folders folders;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Goes up from the executable's folder to its sibling: /opt/app/bin/meeting gives
    // /opt/app/Resources.
    folders.resourceRoot = ec ? std::string("Resources") : (exe.parent_path().parent_path() / "Resources").string();
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A variable that is set but empty counts as unset; otherwise the path would become relative
    // to the working directory.
    std::filesystem::path base = dataHome && *dataHome ? std::filesystem::path(dataHome)
                                 : home && *home        ? std::filesystem::path(home) / ".local/share"
                                                        : std::filesystem::temp_directory_path();
    folders.logRoot = (base / executableName() / "log").string();
    return folders;
}

std::shared_ptr<ZUVVideoProcessor> ZUVVideoProcessor::create(VideoEffectEngineMakers makers, Folders folders)
{
    return std::make_shared<ZUVVideoProcessor>(std::move(makers), std::move(folders));
}

std::shared_ptr<ZUVVideoProcessor> ZUVVideoProcessor::videoProcessorWithSource(
    const std::shared_ptr<RTCVideoSource>& source)
{
    auto processor = create();
    if (source) source->setVideoProcessor(processor);
    return processor;
}

ZUVVideoProcessor::ZUVVideoProcessor(VideoEffectEngineMakers makers, Folders folders)
    : m_makers(std::move(makers)),
      m_folders(std::move(folders)),
      m_replaceYuvBuff(new std::uint8_t[kMaxReplacePixelBytes + 16])
{
}

// A queued task owns a reference to the processor, so no frame is still waiting when this runs.
// The queues are shut down before the engines they feed are stopped.
ZUVVideoProcessor::~ZUVVideoProcessor()
{
    ZUV_VIDEO_LOG("in");
    m_beautyQueue.shutdown();
    m_replaceQueue.shutdown();
    if (m_beautyProcessor) m_beautyProcessor->stop();
    if (m_bgProcessor) m_bgProcessor->deinit();
}

std::shared_ptr<BeautyEngine> ZUVVideoProcessor::beautyEngine() const
{
    std::lock_guard lock(m_engineMutex);
    return m_beautyProcessor;
}

std::shared_ptr<ReplaceEngine> ZUVVideoProcessor::replaceEngine() const
{
    std::lock_guard lock(m_engineMutex);
    return m_bgProcessor;
}

std::string ZUVVideoProcessor::bgImagePath() const
{
    std::lock_guard lock(m_stateMutex);
    return m_bgImagePath;
}

void ZUVVideoProcessor::setVideoProcessorDelegate(std::weak_ptr<ZUVVideoProcessorDelegate> delegate)
{
    std::lock_guard lock(m_stateMutex);
    m_delegate = std::move(delegate);
}

void ZUVVideoProcessor::switchBeautyMode(bool on)
{
    ZUV_VIDEO_LOG("in " << on);
    // Set before the engine exists: frames arriving while it is being made find none in
    // p_beautyProcess and go on without beauty.
    m_beautyMode = on;
    auto engine = beautyEngine();
    if (!on) {
        // The engine is stopped but kept, so the next switch-on restarts it instead of making
        // another.
        if (engine) engine->stop();
        return;
    }
    if (!engine && m_makers.makeBeauty) {
        std::string resources = (std::filesystem::path(m_folders.resourceRoot) / "module/beauty").string();
        std::string logs = makeLogFolder(m_folders.logRoot, "beautyprocessor");
        std::shared_ptr<BeautyEngine> made = m_makers.makeBeauty(resources, logs);
        if (made) {
            // The record belongs to the processor, so a strong pointer in it would keep the
            // processor alive forever.
            auto callback = std::make_unique<BeautyProcesserCallback>(BeautyProcesserCallback{weak_from_this()});
            // Callback record and engine are stored under one lock, so p_beautyProcess reads
            // either both or neither.
            std::lock_guard lock(m_engineMutex);
            m_beautyProcessorCallback = std::move(callback);
            m_beautyProcessor = made;
            engine = made;
        }
    }
    if (engine) engine->start();
}

bool ZUVVideoProcessor::switchReplaceMode(bool on)
{
    ZUV_VIDEO_LOG("in " << on);
    auto engine = replaceEngine();
    if (!on) {
        m_replaceMode = false;
        if (engine) engine->deinit();
        m_droppedFrames = 0;
        return false;
    }
    // Only logs and carries on: both modes may be on together, and the beauty result then feeds
    // the replacement.
    if (m_beautyMode) ZUV_VIDEO_LOG("returned because beauty mode already on");
    // Set before the engine is ready, so frames are dropped while it loads instead of showing the
    // room.
    m_replaceMode = true;
    if (engine) {
        // An engine kept from an earlier switch-on is not initialised again; it only gets the
        // current picture, and an empty path leaves it the one it has.
        std::string path = bgImagePath();
        if (!path.empty()) engine->changeBGImage(path);
        m_droppedFrames = 0;
        return true;
    }
    if (!m_makers.makeReplace) {
        ZUV_VIDEO_LOG("bg processor init result:" << 0);
        return false;
    }
    std::string models = (std::filesystem::path(m_folders.resourceRoot) / "module/replace/").string();
    std::string logs = makeLogFolder(m_folders.logRoot, "bgprocessor");
    std::shared_ptr<ReplaceEngine> made = m_makers.makeReplace();
    bool ok = made && made->init(logs, models, bgImagePath());
    ZUV_VIDEO_LOG("bg processor init result:" << (ok ? 1 : 0));
    if (!ok) return false;  // the half-made engine goes; frames are dropped until a switch-on succeeds
    m_droppedFrames = 0;
    // The engine is published only after init succeeded, so a non-null replaceEngine() is one that
    // has been initialised.
    std::lock_guard lock(m_engineMutex);
    m_bgProcessor = std::move(made);
    return true;
}

// The path is kept even without an engine, because switchReplaceMode hands it to init later. An
// empty path is stored but not passed to a running engine.
void ZUVVideoProcessor::setBgImagePath(const std::string& path)
{
    ZUV_VIDEO_LOG("in " << path);
    {
        std::lock_guard lock(m_stateMutex);
        m_bgImagePath = path;
    }
    if (auto engine = replaceEngine(); engine && !path.empty()) engine->changeBGImage(path);
}

void ZUVVideoProcessor::onVideoFrame(const media::VideoFrame& frame)
{
    const bool beauty = m_beautyMode;
    const bool replace = m_replaceMode;
    if ((beauty || replace) && !effectsCanTake(frame)) {
        // With the background replaced the room must not go out: the effects take the frame
        // without its odd edge (a frame too small for that goes nowhere).
        if (!replace) return sendProcessedFrame(frame);
        // Recurses once at most: the cropped frame is even and at least 2 x 2, so effectsCanTake
        // accepts it.
        if (frame.buffer && frame.width() > 1 && frame.height() > 1) onVideoFrame(evenPart(frame));
        return;
    }
    auto bg = replace ? replaceEngine() : nullptr;
    // A frame that arrives during a composition is dropped, before beauty too, so slow replacement
    // does not pile up a backlog.
    if (bg && bg->isReplacing()) return;
    if (beauty) {
        p_beautyProcess(frame);
    } else if (replace) {
        replaceProcess(frame);
    } else {
        sendProcessedFrame(frame);
    }
}

void ZUVVideoProcessor::sendProcessedFrame(const media::VideoFrame& frame)
{
    std::shared_ptr<ZUVVideoProcessorDelegate> delegate;
    {
        std::lock_guard lock(m_stateMutex);
        // The lock gives a strong reference for the call, and the mutex is released first, so the
        // delegate may call setVideoProcessorDelegate from inside it without deadlocking.
        delegate = m_delegate.lock();
    }
    if (delegate) delegate->onProcessedVideoFrame(frame);
}

void ZUVVideoProcessor::p_beautyProcess(const media::VideoFrame& frame)
{
    std::shared_ptr<BeautyEngine> engine;
    BeautyProcesserCallback* userData = nullptr;
    {
        std::lock_guard lock(m_engineMutex);
        engine = m_beautyProcessor;
        userData = m_beautyProcessorCallback.get();
    }
    if (!engine) {
        // No beauty engine could be made: the camera keeps its picture.
        if (m_replaceMode)
            replaceProcess(frame);
        else
            sendProcessedFrame(frame);
        return;
    }
    if (engine->isDealing()) return;
    // Capturing self keeps the callback record behind userData alive, and the frame copy holds the
    // buffer whose raw plane pointers the engine gets.
    m_beautyQueue.post([self = shared_from_this(), engine, userData, frame] {
        const media::I420Buffer& i420 = *frame.buffer;
        const std::uint8_t* planes[3] = {i420.dataY(), i420.dataU(), i420.dataV()};
        // Microseconds to nanoseconds. This struct lives on the task's stack and is gone once the
        // task ends.
        BeautyFrameInfo info{i420.strideY(), i420.strideU(), i420.strideV(), frame.timestampUs * 1000};
        engine->dealYUV(planes, frame.width(), frame.height(), userData, &info, &ZUVVideoProcessor::onBeautyResult);
    });
}

void ZUVVideoProcessor::onBeautyResult(void* userData, const void* frameInfo, std::uint8_t* const planes[3],
                                       int width, int height)
{
    auto* record = static_cast<BeautyProcesserCallback*>(userData);
    auto* info = static_cast<const BeautyFrameInfo*>(frameInfo);
    if (!record || !info || !planes || width < 1 || height < 1) return;
    auto self = record->processor.lock();
    if (!self || !self->m_beautyMode) return;
    // The result planes are read with the input frame's strides, so the engine must deliver them
    // in that same layout.
    auto buffer = media::I420Buffer::copy(width, height, planes[0], info->strideY, planes[1], info->strideU,
                                          planes[2], info->strideV);
    media::VideoFrame result = processedFrame(std::move(buffer));
    if (self->m_replaceMode)
        self->replaceProcess(result);
    else
        self->sendProcessedFrame(result);
}

void ZUVVideoProcessor::replaceProcess(const media::VideoFrame& frame)
{
    // Without an engine (it could not start) the frame is dropped: the user asked to hide the room.
    if (!m_replaceMode || !replaceEngine()) return;
    // Swallows the first two frames after a switch-on: the counter goes 0, 1, 2 and the third
    // frame is the first one queued.
    if (m_droppedFrames <= 1) {
        ++m_droppedFrames;
        return;
    }
    m_replaceQueue.post([self = shared_from_this(), frame] { self->runReplacement(frame); });
}

void ZUVVideoProcessor::runReplacement(const media::VideoFrame& frame)
{
    // Fetched again because the task runs later than the check in replaceProcess; the local
    // reference keeps the engine alive through the call.
    auto engine = replaceEngine();
    if (!engine || !frame.buffer) return;
    const media::I420Buffer& i420 = *frame.buffer;
    const int w = frame.width();
    const int h = frame.height();
    const std::size_t lumaBytes = std::size_t(w) * h;
    const std::size_t chromaBytes = std::size_t(w / 2) * (h / 2);
    // Record header: total size, width, height. For 640 x 480 the size is 307200 * 3 / 2 + 16 =
    // 460816.
    std::int32_t header[3] = {std::int32_t(lumaBytes * 3 / 2 + 16), w, h};
    std::memcpy(m_replaceYuvBuff.get(), header, sizeof header);
    if (lumaBytes + 2 * chromaBytes > kMaxReplacePixelBytes) {
        ZUV_VIDEO_LOG("too large image size: " << w << " " << h);
        return;
    }
    // Pixels start after the 12 header bytes, as Y, U and V without gaps. A 1920 x 1080 picture
    // fills exactly kMaxReplacePixelBytes.
    std::uint8_t* data = m_replaceYuvBuff.get() + 12;
    std::memcpy(data, i420.dataY(), lumaBytes);
    std::memcpy(data + lumaBytes, i420.dataU(), chromaBytes);
    std::memcpy(data + lumaBytes + chromaBytes, i420.dataV(), chromaBytes);
    // The engine writes its result over the pixels in the record, which is why the output below is
    // read from the same buffer.
    engine->processYUVData(m_replaceYuvBuff.get(), unsigned(header[0]));
    const int chromaStride = (w + 1) / 2;
    // V starts after luma plus a quarter: for 640 x 480, U is at 307200 and V at 384000.
    auto out = media::I420Buffer::copy(w, h, data, w, data + lumaBytes, chromaStride, data + lumaBytes * 5 / 4,
                                       chromaStride);
    // Replacement may have been switched off during the composition; its result is then discarded.
    if (m_replaceMode) sendProcessedFrame(processedFrame(std::move(out)));
}

}  // namespace zuv::rtc
