#include "common/BrushConfigNew.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace Brush2 {

Color2::Color2(unsigned v)
    : r(((v >> 24) & 0xFF) / 255.0f), g(((v >> 16) & 0xFF) / 255.0f), b(((v >> 8) & 0xFF) / 255.0f),
      a((v & 0xFF) / 255.0f) {}

namespace {
unsigned byteOf(float component) { return static_cast<unsigned>(static_cast<int>(component * 255)); }
}  // namespace

unsigned Color2::rgba() const {
    return byteOf(r) << 24 | byteOf(g) << 16 | byteOf(b) << 8 | byteOf(a);
}

unsigned Color2::memRGBA() const {
    return byteOf(a) << 24 | byteOf(b) << 16 | byteOf(g) << 8 | byteOf(r);
}

class BrushConfigNewPrivate {
public:
    std::shared_mutex mutex;
    std::unordered_map<int, Color2> colors;
    std::unordered_map<int, float> sizes;
    int features[4] = {0, 0, 0, 0};
};

namespace {
std::atomic<BrushConfigNew*> s_instance{nullptr};
std::mutex s_configMutex;
}  // namespace

BrushConfigNew* BrushConfigNew::getInstance() {
    BrushConfigNew* instance = s_instance.load(std::memory_order_acquire);
    if (instance) return instance;
    std::lock_guard lock(s_configMutex);
    instance = s_instance.load(std::memory_order_relaxed);
    if (!instance) {
        instance = new BrushConfigNew();  // lives for the process
        s_instance.store(instance, std::memory_order_release);
    }
    return instance;
}

BrushConfigNew::BrushConfigNew() : d(new BrushConfigNewPrivate) {
    const int intColors[7][3] = {{234, 55, 68}, {35, 94, 224}, {255, 204, 31}, {53, 204, 11},
                                 {1, 1, 1},     {255, 255, 255}, {255, 154, 180}};
    for (int i = 0; i < 7; ++i) d->colors[i] = Color2(intColors[i][0], intColors[i][1], intColors[i][2], 255);
    const float floatColors[8][3] = {{0.99f, 0.28f, 0.38f},       {0.9f, 0.99f, 0.98f},
                                     {0.08235f, 0.76471f, 0.65882f}, {0.99f, 1.0f, 0.73f},
                                     {0.98f, 0.73f, 0.08f},       {1.0f, 0.53f, 0.6f},
                                     {0.29f, 0.94f, 0.8f},        {0.99f, 0.75f, 0.45f}};
    for (int i = 0; i < 8; ++i)
        d->colors[7 + i] = Color2(floatColors[i][0], floatColors[i][1], floatColors[i][2], 1.0f);
    const float sizes[15] = {0.0010416667f, 0.0052083335f, 0.009375f, 0.00625f, 0.0125f,
                             0.01875f,      0.01625f,      0.03125f,  0.045f,   0.009375f,
                             0.0375f,       0.0625f,       0.00125f,  0.001875f, 0.0025f};
    for (int i = 0; i < 15; ++i) d->sizes[i] = sizes[i];
}

BrushConfigNew::~BrushConfigNew() { delete d; }

bool BrushConfigNew::registerColor(int handle, Color2 color) {
    if (handle < kFirstRegisteredHandle) return false;
    std::unique_lock lock(d->mutex);
    d->colors[handle] = color;
    return true;
}

bool BrushConfigNew::registerSize(int handle, float relativeWidth) {
    if (handle < kFirstRegisteredHandle) return false;
    std::unique_lock lock(d->mutex);
    d->sizes[handle] = relativeWidth;
    return true;
}

Color2 BrushConfigNew::getColor(int handle) {
    std::shared_lock lock(d->mutex);
    auto it = d->colors.find(handle);
    return it == d->colors.end() ? Color2(1.0f, 0.0f, 0.0f, 1.0f) : it->second;
}

float BrushConfigNew::getRegisterSize(int handle) {
    std::shared_lock lock(d->mutex);
    auto it = d->sizes.find(handle);
    return it == d->sizes.end() ? d->sizes.at(0) : it->second;
}

float BrushConfigNew::getSize(int handle, float referenceWidth) { return getRegisterSize(handle) * referenceWidth; }

float BrushConfigNew::getSizePx(float scale, float relativeWidth, float referenceWidth) {
    return (relativeWidth * referenceWidth) * scale;
}

void BrushConfigNew::setFeature(int index, int value) {
    if (index < 0 || index > 3) return;
    std::unique_lock lock(d->mutex);
    d->features[index] = value;
}

int BrushConfigNew::getFeature(int index) {
    if (index < 0 || index > 3) return -1;
    std::shared_lock lock(d->mutex);
    return d->features[index];
}

}  // namespace Brush2
