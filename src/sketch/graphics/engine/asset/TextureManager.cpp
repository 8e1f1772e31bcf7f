/*
 * Loads picture files into GPU textures and shares each one among everyone who asks for the same
 * path. A record per path holds the GPU handle, the load parameters and a reference count; it is
 * reached by path through the map and by id through the slot list, and both must agree. Callers
 * get a Tex2d whose id is looked up at draw time, so the GPU texture behind it can be dropped by
 * invalid() and made again by rebuild() without the callers noticing a new object.
 */
#include "graphics/engine/asset/TextureManager.h"

#include <algorithm>
#include <cassert>

#include "graphics/engine/asset/AssetFiles.h"
#include "graphics/engine/asset/ImageScale.h"
#include "graphics/rkit/Image.h"
#include "icore/BrushLog.h"

namespace asset {

namespace {
constexpr const char* kTag = "texture_manager";

// Release callback for the memory made in create(): the pixels belong to the image container, so
// the whole container is freed with them.
void freeImage(void*, void* userData)
{
    rkit::imageFree(static_cast<rkit::ImageContainer*>(userData));
}
}  // namespace

TextureManager::~TextureManager()
{
    // Unloaded slots are null. The Tex2d objects are owned by m_handles and go with it, after this
    // body.
    for (TexLoadInfo* info : m_slots) {
        if (!info) continue;
        if (rkit::isValid(info->handle)) rkit::destroy(info->handle);
        delete info;
    }
    m_slots.clear();
    m_byPath.clear();
}

rkit::TextureHandle TextureManager::create(const std::string& path, uint32_t flags, uint32_t maxWidth,
                                           uint32_t maxHeight, int* width, int* height)
{
    uint32_t size = 0;
    void* file = asset::load(path, &size);
    if (!file) return {};
    if (size == 0) {
        asset::unload(file);
        return {};
    }
    rkit::ImageContainer* image = rkit::imageParse(file, size);
    asset::unload(file);
    if (!image) return {};
    // The caller's bound, and the GPU's largest texture whatever the caller asked.
    const uint32_t gpuMax = rkit::getCaps()->maxTextureSize;
    // The larger ratio wins, so both sides shrink alike and both bounds hold. 4000 x 1000 with a
    // bound of 1024 x 1024 and a GPU limit of 2048 gives 3.90625 and about 1.95, hence 1024 x 256.
    // A zero in either caller bound turns that bound off; 0 means no scaling is needed.
    float ratio = 0;
    if (maxWidth && maxHeight && (image->width > maxWidth || image->height > maxHeight))
        ratio = std::max(static_cast<float>(image->width) / static_cast<float>(maxWidth),
                         static_cast<float>(image->height) / static_cast<float>(maxHeight));
    if (gpuMax && (image->width > gpuMax || image->height > gpuMax))
        ratio = std::max(ratio, std::max(static_cast<float>(image->width), static_cast<float>(image->height)) /
                                    static_cast<float>(gpuMax));
    if (ratio > 1.0f) {
        // A very thin picture would otherwise lose a side: 5000 x 1 at ratio 5 gives a height of
        // 0.2, raised to 1.
        const auto w = std::max<uint32_t>(1, static_cast<uint32_t>(static_cast<float>(image->width) / ratio));
        const auto h = std::max<uint32_t>(1, static_cast<uint32_t>(static_cast<float>(image->height) / ratio));
        // On success the old image is already freed and only the new one may be used; on null the
        // old one is still whole and goes on unscaled.
        if (rkit::ImageContainer* scaled = ImageScale::imageScale(image, w, h)) image = scaled;
    }
    // The texture calls below take 16-bit sizes, so a larger side would be cut off by the casts.
    if (image->width > 0xFFFF || image->height > 0xFFFF) {
        rkit::imageFree(image);
        return {};
    }
    const auto w = static_cast<uint16_t>(image->width);
    const auto h = static_cast<uint16_t>(image->height);
    const bool mips = image->numMips > 1;
    // The memory refers to the image's pixels without copying them, so the image must outlive this
    // call; from here on it is freed through freeImage, not directly.
    const rkit::Memory* mem = rkit::makeRef(image->data, image->size, freeImage, image);
    rkit::TextureHandle handle;
    if (image->cubeMap)
        handle = rkit::createTextureCube(w, mips, image->numLayers, image->format, flags, mem);
    else if (image->depth > 1)
        handle = rkit::createTexture3D(w, h, static_cast<uint16_t>(image->depth), mips, image->format, flags, mem);
    else if (rkit::isTextureValid(1, false, image->numLayers, image->format, flags))
        handle = rkit::createTexture2D(w, h, false, image->numLayers, image->format, flags, mem);
    else
        rkit::release(mem);
    if (rkit::isValid(handle)) {
        rkit::setName(handle, path.c_str());
        if (width) *width = w;
        if (height) *height = h;
    }
    return handle;
}

// The first load of a path settles its size: a later one adds a reference and returns the same
// object, whatever bounds it passes. Each successful load needs its own unload.
gfx::Tex2d* TextureManager::load(const std::string& path, uint32_t flags, uint32_t maxWidth, uint32_t maxHeight)
{
    if (auto it = m_byPath.find(path); it != m_byPath.end()) {
        assert(it->second->flags == flags && "a texture loaded again with other flags");
        ++it->second->references;
        return it->second->texture;
    }
    Brush2::BrushLog::d(kTag, "%p, load file:%s", static_cast<void*>(this), path.c_str());
    int width = 0, height = 0;
    const rkit::TextureHandle handle = create(path, flags, maxWidth, maxHeight, &width, &height);
    // A failed load leaves no record, so the next call for this path tries the file again.
    if (!rkit::isValid(handle)) return nullptr;
    auto* info = new TexLoadInfo();
    info->path = path;
    info->handle = handle;
    info->references = 1;
    info->flags = flags;
    info->maxWidth = maxWidth;
    info->maxHeight = maxHeight;
    auto texture = std::make_unique<gfx::Tex2d>();
    // A new slot every time: drawables copy the id, and one built before its texture was unloaded
    // must never come to show another texture loaded later (nor this one loaded again).
    texture->id = static_cast<int>(m_slots.size());
    texture->width = width;
    texture->height = height;
    info->texture = texture.get();
    m_slots.push_back(info);
    m_handles.push_back(std::move(texture));
    m_byPath[path] = info;
    return info->texture;
}

gfx::Tex2d* TextureManager::get(const std::string& path)
{
    auto it = m_byPath.find(path);
    return it == m_byPath.end() ? nullptr : it->second->texture;
}

// Only the last reference removes the record: with two loads, the first unload just lowers the
// count to 1. With destroy false the GPU texture is not destroyed here.
void TextureManager::unload(const std::string& path, bool destroy)
{
    auto it = m_byPath.find(path);
    if (it == m_byPath.end()) return;
    TexLoadInfo* info = it->second;
    if (--info->references > 0) return;
    if (destroy && rkit::isValid(info->handle)) rkit::destroy(info->handle);
    // The handle object stays (holders may still read it) with no id; the slot reads as empty
    // for good.
    m_slots[static_cast<size_t>(info->texture->id)] = nullptr;
    info->texture->id = -1;
    m_byPath.erase(it);
    Brush2::BrushLog::d(kTag, "%p, unload file:%s", static_cast<void*>(this), path.c_str());
    delete info;
}

// Drops the GPU textures but keeps records, counts and ids, which is what rebuild() needs to load
// them again.
void TextureManager::invalid()
{
    for (TexLoadInfo* info : m_slots) {
        if (!info || !rkit::isValid(info->handle)) continue;
        rkit::destroy(info->handle);
        info->handle = {};
    }
}

// Handles are overwritten without being destroyed, so invalid() has to come first. The Tex2d
// objects keep the id and size they got in load().
void TextureManager::rebuild()
{
    // Holds copies of the paths, because unload() deletes the record that owns the string while it
    // still uses its path argument.
    std::vector<std::string> failed;
    for (TexLoadInfo* info : m_slots) {
        if (!info) continue;
        int width = 0, height = 0;
        info->handle = create(info->path, info->flags, info->maxWidth, info->maxHeight, &width, &height);
        if (!rkit::isValid(info->handle)) failed.push_back(info->path);
    }
    for (const std::string& path : failed) unload(path, true);
}

// Null for the id -1 of an unloaded Tex2d, for an id past the end and for an emptied slot; the id
// lookups below rely on this.
TextureManager::TexLoadInfo* TextureManager::record(int id)
{
    if (id < 0 || static_cast<size_t>(id) >= m_slots.size()) return nullptr;
    return m_slots[static_cast<size_t>(id)];
}

uint16_t TextureManager::getRealTexId(const gfx::Tex2d* tex)
{
    return tex ? getRealTexId(tex->id) : rkit::kInvalidHandle;
}

uint16_t TextureManager::getRealTexId(int id)
{
    const TexLoadInfo* info = record(id);
    return info ? info->handle.idx : rkit::kInvalidHandle;
}

bool TextureManager::isValid(const gfx::Tex2d* tex)
{
    return tex && isValid(tex->id);
}

// Tells whether the record exists, not whether its GPU texture does: between invalid() and
// rebuild() this stays true.
bool TextureManager::isValid(int id)
{
    return record(id) != nullptr;
}

int TextureManager::references(const std::string& path) const
{
    auto it = m_byPath.find(path);
    return it == m_byPath.end() ? 0 : it->second->references;
}

}  // namespace asset
