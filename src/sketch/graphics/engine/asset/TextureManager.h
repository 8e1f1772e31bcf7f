#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "graphics/rkit/rkit.h"
#include "graphics/world/Tex2d.h"

namespace asset {

class ITextureManager {
public:
    virtual ~ITextureManager() = default;
    virtual void invalid() = 0;
    virtual void rebuild() = 0;
    virtual gfx::Tex2d* load(const std::string& path, uint32_t flags, uint32_t maxWidth, uint32_t maxHeight) = 0;
    virtual gfx::Tex2d* get(const std::string& path) = 0;
    virtual void unload(const std::string& path, bool destroy) = 0;
    virtual uint16_t getRealTexId(const gfx::Tex2d* tex) = 0;
    virtual uint16_t getRealTexId(int id) = 0;
    virtual bool isValid(const gfx::Tex2d* tex) = 0;
    virtual bool isValid(int id) = 0;
};

// One GPU texture per picture path, shared by reference count. Handles stay valid across
// invalid/rebuild, and every handle handed out lives until the manager goes; an id is never
// handed out twice, and a removed record's slot reads as empty for good.
class TextureManager : public ITextureManager {
public:
    TextureManager() = default;
    ~TextureManager() override;
    void invalid() override;
    void rebuild() override;
    gfx::Tex2d* load(const std::string& path, uint32_t flags, uint32_t maxWidth, uint32_t maxHeight) override;
    gfx::Tex2d* get(const std::string& path) override;
    void unload(const std::string& path, bool destroy) override;
    uint16_t getRealTexId(const gfx::Tex2d* tex) override;
    uint16_t getRealTexId(int id) override;
    bool isValid(const gfx::Tex2d* tex) override;
    bool isValid(int id) override;
    int references(const std::string& path) const;

private:
    struct TexLoadInfo {
        std::string path;
        rkit::TextureHandle handle;
        int references = 0;
        uint32_t flags = 0;
        uint32_t maxWidth = 0, maxHeight = 0;
        gfx::Tex2d* texture = nullptr;
    };
    // The GPU texture from the file, and its size after scaling.
    rkit::TextureHandle create(const std::string& path, uint32_t flags, uint32_t maxWidth, uint32_t maxHeight,
                               int* width, int* height);
    TexLoadInfo* record(int id);

    std::unordered_map<std::string, TexLoadInfo*> m_byPath;
    std::vector<TexLoadInfo*> m_slots;
    std::vector<std::unique_ptr<gfx::Tex2d>> m_handles;
};

}  // namespace asset
