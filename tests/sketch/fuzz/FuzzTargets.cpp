#include "FuzzTargets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BrushEvent.pb.h"
#include "brush2/io/zuvi/ZuviSnapshoot.h"
#include "common/net/FrameAssembler.h"

void fuzzEventParse(const uint8_t* data, size_t size) {
    BrushProto::Event event;
    if (!event.ParseFromArray(data, static_cast<int>(size))) return;
    const std::string once = event.SerializeAsString();
    BrushProto::Event again;
    if (!again.ParseFromString(once) || again.SerializeAsString() != once) std::abort();
}

void fuzzSnapshotDecode(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/sketch-fuzz-" + std::to_string(getpid()) + ".zuvi";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    Brush2::ZuviSnapshoot codec;
    codec.decode(path, [](BrushProto::View* v) { (void)v->ByteSizeLong(); },
                 [](BrushProto::Scene* s, int) { (void)s->ByteSizeLong(); });
}

// The first byte picks the chunk size, so one input exercises many ways to split a stream.
void fuzzFrameAssembly(const uint8_t* data, size_t size) {
    if (size == 0) return;
    const size_t chunk = 1 + data[0] % 64;
    Brush2::net::FrameAssembler assembler(1 << 16);
    size_t delivered = 0;
    for (size_t at = 1; at < size; at += chunk) {
        size_t n = std::min(chunk, size - at);
        bool ok = assembler.feed(reinterpret_cast<const char*>(data + at), static_cast<int>(n),
                                 [&](const char* msg, int len) {
                                     if (len < 0 || len > (1 << 16)) std::abort();
                                     volatile char first = len > 0 ? msg[0] : 0;
                                     volatile char last = len > 0 ? msg[len - 1] : 0;
                                     (void)first;
                                     (void)last;
                                     delivered += static_cast<size_t>(len) + 4;
                                 });
        if (!ok) break;
        if (delivered + assembler.buffered() != at + n - 1) std::abort();  // no byte lost or made up
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string target = std::getenv("SKETCH_FUZZ_TARGET") ? std::getenv("SKETCH_FUZZ_TARGET") : "event";
    if (target == "snapshot") fuzzSnapshotDecode(data, size);
    else if (target == "frames") fuzzFrameAssembly(data, size);
    else fuzzEventParse(data, size);
    return 0;
}
