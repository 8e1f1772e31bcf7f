// Figures of the snapshot path for later comparison: serialising and parsing one page of
// 10 000 pen strokes of 100 points each, and decoding a snapshot file holding it. This is the
// schema's and codec's share of the snapshot-replay budget (200 ms end to end).
// Usage: sketch_snapshot_bench [--smoke] [--rounds N]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "BrushView.pb.h"
#include "brush2/io/zuvi/ZuviSnapshoot.h"

using namespace std::chrono;

namespace {
// Fills the record field by field through the schema, without any shape classes, so only the
// message code is measured. Nothing in it is random: equal arguments give equal pages, and figures
// from different runs can be compared.
BrushProto::Scene makePage(int strokes, int points) {
    BrushProto::Scene scene;
    scene.set_sceneid(0);
    BrushProto::Shape* root = scene.mutable_rootshape();
    root->set_shapetype(0);
    for (int s = 0; s < strokes; ++s) {
        BrushProto::Shape* shape = root->add_childshapes();
        shape->set_version(1);
        shape->set_shapetype(2007);
        shape->set_shapeid("stroke-" + std::to_string(s));
        shape->set_visible(true);
        shape->set_zindex(1010 + s);
        shape->set_layertype(1);
        shape->mutable_color()->set_handle(-1);
        shape->mutable_color()->set_value(0xFF0000FFu);
        shape->mutable_width()->set_handle(4);
        shape->mutable_width()->set_value(0.0125f);
        // Indices 0, 4 and 8 get 1 and the others 0, which makes a 3 x 3 identity matrix.
        for (int i = 0; i < 9; ++i) shape->add_matrix(i % 4 == 0 ? 1.0f : 0.0f);
        auto* line = shape->MutableExtension(BrushProto::lineShape);
        auto* pen = shape->MutableExtension(BrushProto::penLineShape);
        for (int p = 0; p < points; ++p) {
            auto* pt = line->add_points();
            // Stroke 1234 starts at x 234, y 123 (the integer division drops the rest), and its
            // hundredth point is at x 283.5, y 147.75.
            pt->set_x(static_cast<float>(s % 1000) + p * 0.5f);
            pt->set_y(static_cast<float>(s / 10) + p * 0.25f);
            pt->set_dt(p == 0 ? 0.0f : 16.0f);
            // One width per point, so the two lists keep the same length and index.
            pen->add_pointswidth(12.0f);
        }
        line->set_isclose(true);
    }
    return scene;
}

double ms(steady_clock::duration d) { return duration<double, std::milli>(d).count(); }
}  // namespace

int main(int argc, char** argv) {
    int strokes = 10000, rounds = 5;
    for (int i = 1; i < argc; ++i) {
        // This also sets the rounds, so the order of arguments counts: "--smoke --rounds 3" runs
        // three rounds, "--rounds 3 --smoke" runs one.
        if (!std::strcmp(argv[i], "--smoke")) strokes = 300, rounds = 1;
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
    }
    const BrushProto::Scene page = makePage(strokes, 100);
    // The process id keeps benches running at the same time from sharing a file.
    const std::string path = "/tmp/sketch-bench-" + std::to_string(getpid()) + ".zuvi";
    // Start values above any real time in milliseconds, so the first round replaces them; after
    // that the smallest is kept, as the round least disturbed by other load.
    double serialise = 1e9, parse = 1e9, decode = 1e9;
    size_t bytes = 0;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = steady_clock::now();
        std::string wire = page.SerializeAsString();
        auto t1 = steady_clock::now();
        BrushProto::Scene back;
        if (!back.ParseFromString(wire)) return 1;
        auto t2 = steady_clock::now();
        bytes = wire.size();
        serialise = std::min(serialise, ms(t1 - t0));
        parse = std::min(parse, ms(t2 - t1));

        Brush2::ZuviSnapshoot writer;
        BrushProto::View view;
        BrushProto::Scene copy = page;
        // The view is encoded before its scene, and a failure there skips the scene. Writing the
        // file lies between the timers and counts towards no figure.
        if (!writer.encodeBrushView(path, view) || !writer.addEncodeScene(copy, true)) return 1;
        int pages = 0;
        auto t3 = steady_clock::now();
        Brush2::ZuviSnapshoot reader;
        // Counts only scenes that arrive with shapes; exactly one must, or the run fails without
        // printing figures.
        if (!reader.decode(path, {}, [&](BrushProto::Scene* s, int) { pages += s->rootshape().childshapes_size() > 0; }))
            return 1;
        auto t4 = steady_clock::now();
        if (pages != 1) return 1;
        decode = std::min(decode, ms(t4 - t3));
    }
    std::remove(path.c_str());
    std::printf("page of %d strokes x 100 points: %zu bytes\n", strokes, bytes);
    std::printf("serialise %.1f ms, parse %.1f ms, snapshot decode %.1f ms (best of %d)\n", serialise, parse, decode,
                rounds);
    return 0;
}
