#pragma once

#include <string>
#include <vector>

unsigned long long QpcNow();  // wall-clock milliseconds
double qpcDurationToMillis(unsigned long long start, unsigned long long end);

namespace gfx {

// Process-wide recorder of timed events; dump sorts and discards, writing nothing.
class Profile {
public:
    struct Event {
        unsigned long long start = 0;
        unsigned long long end = 0;
        float duration = 0;
        const char* name = nullptr;
        const char* category = nullptr;
    };

    static Profile& get();
    void addEvent(unsigned long long start, unsigned long long end, const char* name, const char* category);
    void dump();
    size_t eventCount() const { return m_events.size(); }

private:
    std::vector<Event> m_events;
};

struct FeatureState {
    std::string name;
    unsigned long long value = 0;
};

// Engine counters, updated from the render thread only.
struct State {
    State() { features.reserve(16); }
    std::vector<FeatureState> features;
    int particlesSimulated = 0;
    int batchesFlushed = 0;
    int cachedBatchesReused = 0;
    int uploadedVertices = 0;  // vertices handed to the kit by the batching
    int tempBuffersAlive = 0;
    int tempBufferBytes = 0;

    void resetBatchCounters() { batchesFlushed = cachedBatchesReused = uploadedVertices = 0; }
    void tempBufferCreated(int stride, int vertexCount) {
        ++tempBuffersAlive;
        tempBufferBytes += stride * vertexCount;
    }
    void tempBufferReleased(int stride, int vertexCount) {
        --tempBuffersAlive;
        tempBufferBytes -= stride * vertexCount;
    }
};

extern State g_State;

}  // namespace gfx
