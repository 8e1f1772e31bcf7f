/*
 * Replaces the background inside the I420 record it is given: the pixels are converted to BGR,
 * composited by the model and written back in place. Frames that cannot be composited go to
 * sendBackground, which overwrites them with the picture alone. Until init has succeeded,
 * processYUVData returns without touching the record. changeBGImage only leaves a path under a
 * mutex, and the next valid record takes it up, so the model's picture does not change in the
 * middle of a composition.
 */
#include "BGChange.h"

#include "CappedFileSink.h"

#include <opencv2/imgproc.hpp>
#include <spdlog/logger.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

namespace zuv::rtc::background {

namespace {

// Both the new log's name and the pruning filter use this suffix, so other files in the folder are
// left alone.
constexpr const char* kLogSuffix = "_BGChange.log";

// One log per start: keep the newest ones, oldest first out (the names sort by time).
void pruneLogs(const std::string& folder, int keep)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> logs;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > std::strlen(kLogSuffix) && name.ends_with(kLogSuffix)) logs.push_back(entry.path());
    }
    std::sort(logs.begin(), logs.end());
    // Room for the one about to be made.
    const std::size_t excess = logs.size() + 1 > std::size_t(keep) ? logs.size() + 1 - std::size_t(keep) : 0;
    for (std::size_t i = 0; i < excess && i < logs.size(); ++i) fs::remove(logs[i], ec);
}

}  // namespace

BGChange::BGChange() = default;

BGChange::~BGChange()
{
    log(1, "BGChange released");
    std::printf("debug==== BGChange released \n");
}

void BGChange::log(int level, const std::string& text)
{
    // There is no logger until init has created one; earlier messages are dropped.
    if (!m_log) return;
    if (level >= 2)
        m_log->error(text);
    else
        m_log->info(text);
}

bool BGChange::init(const std::string& folder, const std::string& modelDir, const std::string& bgPath)
{
    m_replacing = false;
    m_folder = folder;
    char stamp[80];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The leading slash joins the stamp to the folder, and fields running from year down to second
    // make name order follow time.
    std::strftime(stamp, sizeof stamp, "/%Y-%m-%d-%H-%M-%S", &local);
    // Must run before the sink creates its file, since pruning already counts that file as one
    // more.
    pruneLogs(folder, kKeptLogs);
    auto sink = std::make_shared<CappedFileSink>(folder + stamp + kLogSuffix, kLogFileLimit);
    m_log = std::make_shared<spdlog::logger>("mac/BGChange", sink);
    m_log->set_level(spdlog::level::info);
    log(1, "init with bg path\xEF\xBC\x9A " + bgPath);
    if (m_model) {
        // A second init keeps the loaded model and changes only its picture.
        m_model->updateBackground(bgPath);
    } else {
        // Held in a local until rvm_init succeeds, so a failure leaves m_model null and the next
        // init starts afresh.
        auto model = std::make_shared<cRvm>(modelDir, bgPath, folder + "/replaceCache", 2);
        if (model->rvm_init() < 0) {
            log(1, "init failed");
            return false;
        }
        m_model = std::move(model);
    }
    log(1, "init end");
    m_inited = true;
    return true;
}

int BGChange::changeBGImage(const std::string& path)
{
    std::lock_guard lock(m_pendingMutex);
    // Only the latest path survives: two changes between frames load just the second picture.
    m_pendingImage = path;
    return 0;
}

// Keeps the model and m_inited, because the processor switches replacement back on without calling
// init again.
void BGChange::deinit()
{
    std::printf("debug====  rvm deinit \n");
    log(1, "deinit");
}

int BGChange::setHD(bool on)
{
    m_nominalWidth = on ? 1920 : 640;
    m_nominalHeight = on ? 1080 : 480;
    return 0;
}

void BGChange::processYUVData(std::uint8_t* record, unsigned size)
{
    if (!m_inited) return;
    if (!record || size == 0) {
        log(2, "empty data");
        return;
    }
    if (!m_model) {
        log(2, "pRvm=null");
        return;
    }
    std::int32_t width = 0, height = 0;
    if (size < 12) {
        log(2, "empty data");
        return;
    }
    // Skips the record's own size field at offset 0; the size argument is what gets checked.
    std::memcpy(&width, record + 4, 4);
    std::memcpy(&height, record + 8, 4);
    if (width <= 0 || height <= 0) {
        log(2, "width or height error");
        return;
    }
    // The record must hold the whole picture: a shorter one is neither read nor written.
    const std::size_t pictureBytes = std::size_t(width) * std::size_t(height) * 3 / 2;
    // A 640 x 480 picture needs 460800 + 16 = 460816 bytes, exactly the size runReplacement
    // passes.
    if (std::size_t(size) < pictureBytes + 16) {
        log(2, "record does not hold a " + std::to_string(width) + "x" + std::to_string(height) + " picture");
        return;
    }
    {
        std::optional<std::string> pending;
        {
            std::lock_guard lock(m_pendingMutex);
            // Swapping takes the path and clears it in one step, so the picture is updated outside
            // the lock and changeBGImage need not wait for it.
            pending.swap(m_pendingImage);
        }
        if (pending) m_model->updateBackground(*pending);
    }
    std::uint8_t* data = record + 12;
    // The I420 conversions take even sizes only.
    if (width % 2 || height % 2) {
        log(2, "odd size " + std::to_string(width) + "x" + std::to_string(height));
        sendBackground(data, width, height);
        return;
    }
    // The very first size is just recorded. After a change, say from 640 x 480 to 1280 x 720, one
    // frame shows the picture alone and the next is composited.
    if (m_lastWidth == 0) {
        m_lastWidth = width;
        m_lastHeight = height;
    } else if (width != m_lastWidth || height != m_lastHeight) {
        m_lastWidth = width;
        m_lastHeight = height;
        log(1, "size changed");
        sendBackground(data, width, height);
        return;
    }
    // Wraps the record without copying: I420 is seen as one channel of 3/2 height, so 640 x 480
    // gives 720 rows of 640.
    cv::Mat yuv(height * 3 / 2, width, CV_8UC1, data);
    cv::Mat bgr;
    cv::cvtColor(yuv, bgr, cv::COLOR_YUV2BGR_I420);
    cv::Mat output;
    // Read through isReplacing() on the capture thread, where new frames are dropped while this is
    // true.
    m_replacing = true;
    const int ret = m_model->predict(bgr, output, width, height);
    m_replacing = false;
    if (ret < 0) log(1, "rvm predict error ! ret  = " + std::to_string(ret));
    if (output.empty() || ret < 0) {
        sendBackground(data, width, height);
        return;
    }
    cv::Mat i420;
    cv::cvtColor(output, i420, cv::COLOR_BGR2YUV_I420);
    // The converted matrix is freshly allocated and continuous, so one copy covers all planes,
    // provided the model's output has the frame's size.
    std::memcpy(data, i420.data, pictureBytes);
}

// A frame that cannot be composited goes out as the picture alone: the room never shows. Without a
// picture the frame stays as it is.
void BGChange::sendBackground(std::uint8_t* data, int width, int height)
{
    // Needs a model; processYUVData has checked for one before it calls this.
    const cv::Mat& picture = m_model->fittedBackground(width, height);
    if (picture.empty()) return;
    const std::size_t lumaBytes = std::size_t(width) * std::size_t(height);
    const std::size_t pictureBytes = lumaBytes * 3 / 2;
    if (width % 2 == 0 && height % 2 == 0) {
        cv::Mat i420;
        cv::cvtColor(picture, i420, cv::COLOR_BGR2YUV_I420);
        std::memcpy(data, i420.data, pictureBytes);
        return;
    }
    // Odd: the picture's luma, and its mean colour over the chroma bytes (U half, then V half), which
    // holds whatever the chroma planes' layout.
    cv::Mat even, i420;
    // Repeats the last row or column to reach even sizes: 641 x 481 becomes 642 x 482.
    cv::copyMakeBorder(picture, even, 0, height % 2, 0, width % 2, cv::BORDER_REPLICATE);
    cv::cvtColor(even, i420, cv::COLOR_BGR2YUV_I420);
    // Copied row by row because the padded rows are wider than the record's: 641 of 642 bytes are
    // taken.
    for (int y = 0; y < height; ++y) std::memcpy(data + std::size_t(y) * width, i420.ptr(y), std::size_t(width));
    const int evenLuma = even.cols * even.rows;
    // As a single row, the planes become column ranges: for 642 x 482, luma ends at 309444 and U
    // and V take 77361 each.
    const cv::Mat planes = i420.reshape(1, 1);
    const int chroma = evenLuma / 4;
    // Adding 0.5 rounds to the nearest value, as the cast alone would cut 127.6 down to 127.
    const auto u = std::uint8_t(cv::mean(planes.colRange(evenLuma, evenLuma + chroma))[0] + 0.5);
    const auto v = std::uint8_t(cv::mean(planes.colRange(evenLuma + chroma, evenLuma + 2 * chroma))[0] + 0.5);
    // For 641 x 481 this is 462481 - 308321 = 154160 bytes, 77080 for each half; an odd count
    // would give V the extra byte.
    const std::size_t chromaBytes = pictureBytes - lumaBytes;
    std::memset(data + lumaBytes, u, chromaBytes / 2);
    std::memset(data + lumaBytes + chromaBytes / 2, v, chromaBytes - chromaBytes / 2);
}

bool virtualBackgroundAvailable() { return true; }

std::unique_ptr<ReplaceEngine> makeBGChange() { return std::make_unique<BGChange>(); }

void installBackgroundReplaceEngine()
{
    // Starts from the current makers so that an installed beauty maker is kept. Processors that
    // already exist are not affected.
    VideoEffectEngineMakers makers = defaultVideoEffectEngineMakers();
    makers.makeReplace = &makeBGChange;
    setDefaultVideoEffectEngineMakers(std::move(makers));
}

}  // namespace zuv::rtc::background
