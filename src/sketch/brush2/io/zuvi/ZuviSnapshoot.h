#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BrushView.pb.h"

namespace Brush2 {

// The 20-byte head of a snapshot file; integers little-endian.
struct SnapshotHead {
    int32_t viewSize = 0;
    int32_t reserved = 0;
    int32_t version = 0;
    char magic[8] = {0};
};

// Writes and reads a snapshot file: the head, one View record, then the Scene records chained
// by their nextSceneSize fields. One object serves one file on one thread.
class ZuviSnapshoot {
public:
    static constexpr int32_t kVersion = 20211214;
    static constexpr char kMagic[8] = {'*', 'b', 'r', 'u', 's', 'h', '*', 0};

    ZuviSnapshoot();
    virtual ~ZuviSnapshoot();
    ZuviSnapshoot(const ZuviSnapshoot&) = delete;
    ZuviSnapshoot& operator=(const ZuviSnapshoot&) = delete;

    bool open(std::string path, std::string mode);
    void close();
    // False when no file is open or the bytes did not all reach the file.
    bool write(const void* data, int length);

    bool encodeBrushView(std::string path, BrushProto::View& view);
    // The last page writes the whole file and closes it; false when any byte failed to reach it.
    bool addEncodeScene(BrushProto::Scene& scene, bool last);
    // Sizes from the file are checked against what remains of it before anything is reserved;
    // a record that does not parse ends decoding with false.
    bool decode(std::string path, std::function<void(BrushProto::View*)> onView,
                std::function<void(BrushProto::Scene*, int)> onScene);

    SnapshotHead readHead();
    std::string read(int size);
    // Piece sizes of the last read(), for the read-in-pieces contract.
    const std::vector<int>& lastReadPieces() const { return m_lastPieces; }

private:
    long long remainingBytes();

    FILE* m_file = nullptr;
    std::unique_ptr<BrushProto::View> m_view;
    std::vector<BrushProto::Scene> m_scenes;
    std::vector<int> m_lastPieces;
};

}  // namespace Brush2
