// Short deterministic run of the fuzz targets for CI: seeds, then seeded random mutations of
// them. Longer runs by hand: build with clang and ZUV_LIBFUZZER=ON, then
// SKETCH_FUZZ_TARGET=snapshot testbin/sketch_fuzz (targets: event, snapshot, frames, recv, svg, shape) -max_total_time=600.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "BrushShape.pb.h"
#include "BrushView.pb.h"
#include "FuzzTargets.h"
#include "brush2/io/zuvi/ZuviSnapshoot.h"

namespace {
// The writer works on a file, so the seed goes through a temporary one that is read back and
// removed. If it can't be opened, the seed is an empty string, which mutate() accepts.
std::string snapshotSeed() {
    // Per process: another tree's run may write its seed at the same time.
    const std::string path = "/tmp/sketch-fuzz-seed-" + std::to_string(getpid()) + ".zuvi";
    Brush2::ZuviSnapshoot writer;
    BrushProto::View view;
    view.set_uuid("seed");
    writer.encodeBrushView(path, view);
    for (int i = 0; i < 3; ++i) {
        BrushProto::Scene scene;
        scene.set_sceneid(i);
        scene.mutable_rootshape()->add_childshapes()->set_shapetype(2001);
        // The flag is true for the third and last scene only.
        writer.addEncodeScene(scene, i == 2);
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    std::string bytes;
    // An int, because a char couldn't tell the byte 0xFF from EOF.
    int c;
    while (f && (c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<char>(c));
    if (f) std::fclose(f);
    std::remove(path.c_str());
    return bytes;
}

// Fills an extension and a nested shape, so mutations also reach the inner messages.
std::string eventSeed() {
    BrushProto::Event event;
    event.set_versioncode(3);
    event.set_eventtype(2001);
    event.set_contextid("u");
    auto* motion = event.MutableExtension(BrushProto::motionEvent);
    motion->set_x(0.5f);
    motion->add_shape()->add_shapes()->set_shapeid("child");
    return event.SerializeAsString();
}

std::string recvSeed() {
    BrushProto::Event event;
    event.set_versioncode(3);
    event.set_eventtype(2002);
    event.set_contextid("peer");
    event.set_sceneid(0);
    auto* motion = event.MutableExtension(BrushProto::motionEvent);
    motion->set_x(0.25f);
    motion->set_y(0.75f);
    auto* picture = event.MutableExtension(BrushProto::shape2dEvent)->add_shapes();
    picture->set_startx(0.5f);
    return event.SerializeAsString();
}

std::string frameSeed() {
    // fuzzFrameAssembly takes its chunk size from this byte: 1 + 5 % 64 = 6.
    std::string s(1, '\x05');
    for (const std::string& m : {std::string("abc"), std::string(), std::string(300, 'x')}) {
        // A four-byte length, highest byte first: 300 gives 0, 1 and 0x2C after the first 0. The
        // braces build the string from a list of characters, so zero bytes are kept. The empty
        // message consists of this header alone.
        s += std::string{0, 0, static_cast<char>(m.size() >> 8), static_cast<char>(m.size() & 0xFF)};
        s += m;
    }
    return s;
}

std::string svgSeed() {
    return "<svg width=\"10mm\" height=\"20\" viewBox=\"0 0 5 5\"><g transform=\"rotate(30 1 1) skewX(5)\">"
           "<path d=\"M0 0 l1 2 h3 V4 C1 1 2 2 3 3 s1 1 2 2 Q1 0 2 2 t3 3 A2 1 30 1 0 4 4 z\"/>"
           "<rect x=\"1\" y=\"1\" width=\"3\" height=\"2\" rx=\"1\"/><circle r=\"2\"/>"
           "<polygon points=\"0,0 1,1 2,0\"/></g></svg>";
}

// One root with three children of different types, two of which carry line extensions, so
// mutations can hit the type numbers as well as the point lists.
std::string shapeSeed() {
    BrushProto::Shape root;
    root.set_shapetype(1011);
    root.add_matrix(1);
    auto* pen = root.add_childshapes();
    pen->set_shapetype(2007);
    auto* line = pen->MutableExtension(BrushProto::lineShape);
    for (int i = 0; i < 3; ++i) {
        auto* p = line->add_points();
        p->set_x(i);
        p->set_y(i * 2);
    }
    pen->MutableExtension(BrushProto::penLineShape)->add_pointswidth(2);
    auto* svg = root.add_childshapes();
    svg->set_shapetype(2006);
    svg->MutableExtension(BrushProto::svgLineShape)->add_points()->set_count(3);
    root.add_childshapes()->set_shapetype(2008);
    return root.SerializeAsString();
}

// Works on its own copy, so the seed stays intact, and applies one to eight edits. Randomness
// comes only from rng, so a run repeats with the same standard library.
std::string mutate(std::string s, std::mt19937& rng) {
    std::uniform_int_distribution<int> op(0, 4), byte(0, 255);
    int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
        // The empty case avoids a modulo by zero; insertion at 0 is then the one edit that changes
        // anything.
        size_t at = s.empty() ? 0 : rng() % s.size();
        switch (op(rng)) {
            case 0: if (!s.empty()) s[at] = static_cast<char>(byte(rng)); break;
            case 1: s.insert(s.begin() + static_cast<long>(at), static_cast<char>(byte(rng))); break;
            // Removes one to four bytes; erase stops at the end of the string.
            case 2: if (!s.empty()) s.erase(at, 1 + rng() % 4); break;
            // Cuts the input off at `at`, which may leave it empty for the following edits.
            case 3: s.resize(at); break;
            default: if (!s.empty()) s[at] = static_cast<char>(s[at] ^ (1 << (rng() % 8))); break;
        }
    }
    return s;
}
}  // namespace

int main(int argc, char** argv) {
    // Text that isn't a number gives 0, and then just the unchanged seeds run.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3000;
    // One generator runs through the targets in turn, so changing their order or the number of
    // rounds changes the inputs of the later ones.
    std::mt19937 rng(20211214);
    struct Target {
        void (*run)(const uint8_t*, size_t);
        std::string seed;
    } targets[] = {{fuzzEventParse, eventSeed()}, {fuzzSnapshotDecode, snapshotSeed()}, {fuzzFrameAssembly, frameSeed()},
                   {fuzzRecvData, recvSeed()}, {fuzzSvgReader, svgSeed()}, {fuzzShapeFactory, shapeSeed()}};
    for (auto& t : targets) {
        t.run(reinterpret_cast<const uint8_t*>(t.seed.data()), t.seed.size());
        for (int i = 0; i < rounds; ++i) {
            std::string input = mutate(t.seed, rng);
            t.run(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        }
    }
    // Waits for the render thread before main returns and ends the process.
    fuzzSettle();
    std::printf("fuzz smoke: %d inputs per target\n", rounds);
    return 0;
}
