#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zuv::rtc {

// Result of the beauty engine: three processed planes, valid only during the call.
using BeautyResultCallback = void (*)(void* userData, const void* frameInfo, std::uint8_t* const planes[3],
                                      int width, int height);

// The beauty engine as the processor drives it. Planes are packed I420 with
// (width / 2) x (height / 2) chroma; the engine copies what it keeps.
class BeautyEngine {
public:
    virtual ~BeautyEngine() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual int isDealing() const = 0;
    // Calls the callback at most once, before it returns; -1 bad input, 0 dropped, else faces used.
    virtual int dealYUV(const std::uint8_t* const planes[3], int width, int height, void* userData,
                        const void* frameInfo, BeautyResultCallback callback) = 0;
};

// The background replacement engine as the processor drives it; works on a YUV_DATA record.
class ReplaceEngine {
public:
    virtual ~ReplaceEngine() = default;
    virtual bool init(const std::string& logFolder, const std::string& modelDir, const std::string& bgPath) = 0;
    virtual void processYUVData(std::uint8_t* record, unsigned size) = 0;
    virtual int changeBGImage(const std::string& path) = 0;
    virtual bool isReplacing() const = 0;
    virtual void deinit() = 0;
};

// How a processor makes its engines; an empty maker means the effect is not available here.
struct VideoEffectEngineMakers {
    std::function<std::unique_ptr<BeautyEngine>(const std::string& resourceDir, const std::string& logDir)>
        makeBeauty;
    std::function<std::unique_ptr<ReplaceEngine>()> makeReplace;
};

// The process-wide makers new processors use (the face and background libraries register theirs).
void setDefaultVideoEffectEngineMakers(VideoEffectEngineMakers makers);
VideoEffectEngineMakers defaultVideoEffectEngineMakers();

}  // namespace zuv::rtc
