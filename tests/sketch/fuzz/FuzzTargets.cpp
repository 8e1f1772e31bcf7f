/*
 * Feeds arbitrary bytes to the parsers and to a live view, and aborts when a check on the result
 * fails; input that a parser rejects is simply dropped. The targets take the same data and size
 * arguments, so a smoke run and the fuzzer entry point at the end can both drive them.
 * fuzzRecvData keeps one view for the whole process, so what an input does there can depend on the
 * ones before it. fuzzSettle is for the end of a run.
 */
#include "FuzzTargets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

#include "BrushEvent.pb.h"
#include "brush2/BrushView.h"
#include "brush2/SceneManager.h"
#include "brush2/io/zuvi/ZuviSnapshoot.h"
#include "brush2/render/RenderThread.h"
#include "brush2/state/StateManager.h"
#include "common/net/FrameAssembler.h"

void fuzzEventParse(const uint8_t* data, size_t size) {
    BrushProto::Event event;
    if (!event.ParseFromArray(data, static_cast<int>(size))) return;
    // The input itself isn't compared, since protobuf accepts several encodings of one message.
    // What has been serialized once must parse and serialize to the same bytes again.
    const std::string once = event.SerializeAsString();
    BrushProto::Event again;
    if (!again.ParseFromString(once) || again.SerializeAsString() != once) std::abort();
}

void fuzzSnapshotDecode(const uint8_t* data, size_t size) {
    // Fixed for the process, so each input overwrites the last one's file; the process id keeps
    // parallel runs apart.
    static const std::string path = "/tmp/sketch-fuzz-" + std::to_string(getpid()) + ".zuvi";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    Brush2::ZuviSnapshoot codec;
    // Computing the size walks through the decoded message, so its fields are really read.
    codec.decode(path, [](BrushProto::View* v) { (void)v->ByteSizeLong(); },
                 [](BrushProto::Scene* s, int) { (void)s->ByteSizeLong(); });
}

// The first byte picks the chunk size, so one input exercises many ways to split a stream.
void fuzzFrameAssembly(const uint8_t* data, size_t size) {
    if (size == 0) return;
    // From 1 to 64: a first byte of 63 gives 64, and 64 gives 1 again.
    const size_t chunk = 1 + data[0] % 64;
    Brush2::net::FrameAssembler assembler(1 << 16);
    size_t delivered = 0;
    for (size_t at = 1; at < size; at += chunk) {
        size_t n = std::min(chunk, size - at);
        bool ok = assembler.feed(reinterpret_cast<const char*>(data + at), static_cast<int>(n),
                                 [&](const char* msg, int len) {
                                     if (len < 0 || len > (1 << 16)) std::abort();
                                     // Reading both ends through volatile keeps the accesses in
                                     // the program, so a memory checker can notice a wrong pointer
                                     // or length.
                                     volatile char first = len > 0 ? msg[0] : 0;
                                     volatile char last = len > 0 ? msg[len - 1] : 0;
                                     (void)first;
                                     (void)last;
                                     // The 4 stands for the length header in front of the message.
                                     delivered += static_cast<size_t>(len) + 4;
                                 });
        // A refused stream ends here, before the byte count, which is checked only while feed
        // succeeds.
        if (!ok) break;
        // The stream starts at index 1, so at + n - 1 bytes have been fed. With chunks of 6, the
        // second has at = 7, and delivered plus buffered must be 12.
        if (delivered + assembler.buffered() != at + n - 1) std::abort();  // no byte lost or made up
    }
}

namespace {

// A state machine that reads what it is given and keeps nothing.
class TouchingState : public Brush2::StateManager {
public:
    void handleEvent(Brush2::BrushContext*, Brush2::Event* e, Brush2::tagEventSource) override {
        volatile int code = e->getEventType();
        if (auto* m = dynamic_cast<Brush2::MotionEvent*>(e)) {
            volatile float x = m->getX() + m->getY();
            (void)x;
        }
        (void)code;
    }
    Brush2::State* getCurrentState() override { return nullptr; }
    void serialize(BrushProto::StateMachine&) override {}
    void deserialize(Brush2::BrushContext*, const BrushProto::StateMachine&) override {}
};

class DroppingChannel : public Brush2::IBrushNetChannel {
public:
    void send(const char*, const char*, int, Brush2::EventType) override {}
};

// Used both to create the view and as the business id of parsed units, so the two must stay equal.
constexpr int kFuzzBoard = 9001;

}  // namespace

// One live server view receives every input as a unit from one of three senders, after the
// business id was pointed at it when the bytes parse.
void fuzzRecvData(const uint8_t* data, size_t size) {
    // Runs once, on the first input. The maker is set before the view is created, so a state
    // machine made during creation is already a TouchingState.
    static const bool ready = [] {
        Brush2::StateManager::setMaker([](const std::string&) { return new TouchingState(); });
        auto* manager = Brush2::SceneManager::getInstance();
        manager->setNetChannel(new DroppingChannel());
        manager->createBrushView("fuzz-self", kFuzzBoard, true, 1000, 600);
        manager->getBrushView(kFuzzBoard)->setIsServer(true);
        manager->getBrushView(kFuzzBoard)->setSlideSize(100, 50, 800, 500);
        return true;
    }();
    (void)ready;
    static const char* senders[] = {"s1", "s2", "s3"};
    // The first byte picks the sender but stays part of the message: 8 % 3 = 2 gives "s3". Empty
    // input comes from "s1".
    const std::string sender = senders[size > 0 ? data[0] % 3 : 0];
    BrushProto::Event unit;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (unit.ParseFromString(bytes)) {
        unit.set_businessid(kFuzzBoard);
        // Bytes that don't parse skip this and reach recvData unchanged, so its handling of broken
        // input is exercised too.
        bytes = unit.SerializeAsString();
    }
    Brush2::SceneManager::getInstance()->recvData(sender, bytes.data(), static_cast<int>(bytes.size()));
}

void fuzzSettle() {
    std::promise<void> done;
    Brush2::RenderThread::get()->post([&] { done.set_value(); });
    // The posted task refers to the local promise, so this function must not return before the
    // task has run.
    done.get_future().wait();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Read once per process; an unset or unknown name ends up at the event target.
    static const std::string target = std::getenv("SKETCH_FUZZ_TARGET") ? std::getenv("SKETCH_FUZZ_TARGET") : "event";
    if (target == "snapshot") fuzzSnapshotDecode(data, size);
    else if (target == "recv") fuzzRecvData(data, size);
    else if (target == "frames") fuzzFrameAssembly(data, size);
    else if (target == "svg") fuzzSvgReader(data, size);
    else if (target == "shape") fuzzShapeFactory(data, size);
    else fuzzEventParse(data, size);
    return 0;
}
