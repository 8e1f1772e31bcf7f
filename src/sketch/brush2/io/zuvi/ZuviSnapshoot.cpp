/*
 * Stores a brush view and its scenes in one file and reads them back. Encoding starts with
 * encodeBrushView(), which opens the file and keeps a copy of the view; addEncodeScene() then
 * gathers copies, and nothing is written until the call marked last, because each record must hold
 * the size of the one after it. decode() walks the same chain forwards, handing each record to a
 * callback as soon as it is parsed. Both directions share one FILE*, so an encode and a decode
 * cannot overlap on one object.
 */
#include "brush2/io/zuvi/ZuviSnapshoot.h"

#include <cerrno>
#include <cstring>

#include "icore/BrushLog.h"

namespace Brush2 {
namespace {
constexpr const char* kTag = "BrushView";
constexpr int kPiece = 1024;

// Shifts rather than copying memory, so the file is the same on any host byte order: 300 becomes
// the bytes 2C 01 00 00.
void putLE(char* out, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(u >> (8 * i));
}

// Takes unsigned bytes because a signed char of 0x80 or more would be sign-extended and spill ones
// into the higher bytes.
int32_t getLE(const unsigned char* in) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t(in[i]) << (8 * i);
    return static_cast<int32_t>(u);
}
}  // namespace

ZuviSnapshoot::ZuviSnapshoot() = default;

ZuviSnapshoot::~ZuviSnapshoot() { close(); }

bool ZuviSnapshoot::open(std::string path, std::string mode) {
    // Releases a file still held from an encode without its last scene or a decode that stopped
    // early.
    close();
    m_file = std::fopen(path.c_str(), mode.c_str());
    if (!m_file) {
        BrushLog::e(kTag, "ZuviSnapshoot::open error = %s", std::strerror(errno));
        return false;
    }
    return true;
}

void ZuviSnapshoot::close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

bool ZuviSnapshoot::write(const void* data, int length) {
    if (!m_file) return false;
    if (length > 0 && std::fwrite(data, 1, static_cast<size_t>(length), m_file) != static_cast<size_t>(length))
        return false;
    // Flushing here makes a failure to hand over buffered bytes show in this call's result; a
    // length of 0 writes nothing and only flushes.
    return std::fflush(m_file) == 0;
}

bool ZuviSnapshoot::encodeBrushView(std::string path, BrushProto::View& view) {
    if (!open(path, "wb")) {
        BrushLog::e(kTag, "ZuviSnapshoot::encodeBrushView open error");
        return false;
    }
    // The copy lets the caller change its view afterwards, and its nextSceneSize can be set later
    // without touching the caller's object.
    m_view = std::make_unique<BrushProto::View>(view);
    m_scenes.clear();
    return true;
}

bool ZuviSnapshoot::addEncodeScene(BrushProto::Scene& scene, bool last) {
    if (!m_file || !m_view) return false;
    m_scenes.push_back(scene);
    // A scene may arrive with a size from an earlier chain. The last one must keep 0, since that
    // is where decode() stops.
    m_scenes.back().set_nextscenesize(0);
    if (!last) return true;

    // A record's length includes the varint of its own nextSceneSize, so settle from the back.
    std::vector<std::string> bytes(m_scenes.size());
    // With two scenes, the second is serialized first with size 0, say to 300 bytes; the first
    // then gets 300 and is serialized, and its own length goes into the view. Going forwards, a
    // size set later could change a length already recorded.
    for (size_t i = m_scenes.size(); i-- > 0;) {
        if (i + 1 < m_scenes.size()) m_scenes[i].set_nextscenesize(static_cast<int32_t>(bytes[i + 1].size()));
        bytes[i] = m_scenes[i].SerializeAsString();
    }
    m_view->set_nextscenesize(bytes.empty() ? 0 : static_cast<int32_t>(bytes[0].size()));
    const std::string viewBytes = m_view->SerializeAsString();

    char head[20];
    putLE(head, static_cast<int32_t>(viewBytes.size()));
    putLE(head + 4, 0);
    putLE(head + 8, kVersion);
    std::memcpy(head + 12, kMagic, sizeof(kMagic));
    BrushLog::w(kTag, "ZuviSnapshoot::encode version = %d", kVersion);
    bool ok = write(head, sizeof(head)) && write(viewBytes.data(), static_cast<int>(viewBytes.size()));
    // Without m_view further scenes are refused until encodeBrushView() starts a new file.
    m_view.reset();
    BrushLog::w(kTag, "ZuviSnapshoot::addEncodeScene viewSize = %d : next scene size = %d",
                static_cast<int>(viewBytes.size()), bytes.empty() ? 0 : static_cast<int>(bytes[0].size()));
    for (size_t i = 0; ok && i < bytes.size(); ++i) {
        ok = write(bytes[i].data(), static_cast<int>(bytes[i].size()));
        BrushLog::w(kTag, "ZuviSnapshoot::addEncodeScene cur scene size = %d : next scene size = %d",
                    static_cast<int>(bytes[i].size()), m_scenes[i].nextscenesize());
    }
    m_scenes.clear();
    // Closed here rather than through close() because fclose can still report a write error, which
    // has to reach the result.
    if (m_file && std::fclose(m_file) != 0) ok = false;
    m_file = nullptr;
    if (!ok) BrushLog::e(kTag, "ZuviSnapshoot::addEncodeScene write error = %s", std::strerror(errno));
    return ok;
}

SnapshotHead ZuviSnapshoot::readHead() {
    // Zeroed so that a missing or short file yields zeros for the unread part, and decode() then
    // rejects the magic.
    unsigned char raw[20] = {0};
    if (m_file) (void)std::fread(raw, 1, sizeof(raw), m_file);
    SnapshotHead head;
    head.viewSize = getLE(raw);
    head.reserved = getLE(raw + 4);
    head.version = getLE(raw + 8);
    std::memcpy(head.magic, raw + 12, sizeof(head.magic));
    return head;
}

// Measures by seeking to the end and back, so the read position is unchanged. A failure gives 0,
// which makes decode() refuse any size above 0.
long long ZuviSnapshoot::remainingBytes() {
    if (!m_file) return 0;
    long long here = ftello(m_file);
    if (here < 0 || fseeko(m_file, 0, SEEK_END) != 0) return 0;
    long long end = ftello(m_file);
    fseeko(m_file, static_cast<off_t>(here), SEEK_SET);
    return end > here ? end - here : 0;
}

std::string ZuviSnapshoot::read(int size) {
    std::string out;
    m_lastPieces.clear();
    if (!m_file || size <= 0) return out;
    out.reserve(static_cast<size_t>(size));
    char piece[kPiece + 1];
    // A size of 2500 is read as pieces of 1024, 1024 and 452. If the file ends early, the result
    // is shorter than asked.
    while (static_cast<int>(out.size()) < size) {
        std::memset(piece, 0, sizeof(piece));
        int want = size - static_cast<int>(out.size());
        if (want > kPiece) want = kPiece;
        size_t n = std::fread(piece, 1, static_cast<size_t>(want), m_file);
        if (n == 0) break;
        out.append(piece, n);
        m_lastPieces.push_back(static_cast<int>(n));
    }
    return out;
}

bool ZuviSnapshoot::decode(std::string path, std::function<void(BrushProto::View*)> onView,
                           std::function<void(BrushProto::Scene*, int)> onScene) {
    if (!open(path, "rb")) {
        BrushLog::e(kTag, "ZuviSnapshoot::decode open error");
        return false;
    }
    // Records are read in 1 KiB pieces; a larger stream buffer keeps those pieces cheap.
    std::setvbuf(m_file, nullptr, _IOFBF, 1 << 16);
    SnapshotHead head = readHead();
    if (std::memcmp(head.magic, kMagic, sizeof(kMagic)) != 0) {
        BrushLog::e(kTag, "ZuviSnapshoot::decode head.check error, data is not %s", kMagic);
        return false;
    }
    BrushLog::w(kTag, "ZuviSnapshoot::decode version = %d", head.version);
    if (head.viewSize < 0 || head.viewSize > remainingBytes()) {
        BrushLog::e(kTag, "ZuviSnapshoot::decode viewSize %d does not fit the file", head.viewSize);
        return false;
    }
    BrushProto::View view;
    if (!view.ParseFromString(read(head.viewSize))) {
        BrushLog::e(kTag, "ZuviSnapshoot::decode brushView.ParseFromString error");
        return false;
    }
    // Callbacks run before later records are checked, so a caller may have received the view and
    // some scenes when decode() returns false. The pointers are to locals and must not be kept.
    if (onView) onView(&view);
    int next = view.nextscenesize();
    for (int index = 0; next > 0; ++index) {
        if (next > remainingBytes()) {
            BrushLog::e(kTag, "ZuviSnapshoot::decode scene %d size %d does not fit the file", index, next);
            return false;
        }
        BrushProto::Scene scene;
        if (!scene.ParseFromString(read(next))) {
            BrushLog::e(kTag, "ZuviSnapshoot::decode scene %d ParseFromString error", index);
            return false;
        }
        if (onScene) onScene(&scene, index);
        // Read after the callback, which gets a mutable scene: changing nextSceneSize there would
        // break the walk to the next record.
        next = scene.nextscenesize();
    }
    if (next < 0) {
        BrushLog::e(kTag, "ZuviSnapshoot::decode negative scene size %d", next);
        return false;
    }
    close();
    return true;
}

}  // namespace Brush2
