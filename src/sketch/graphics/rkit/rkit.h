#pragma once

// The whiteboard's rendering kit: OpenGL 3.3 core through EGL, run on the calling thread.
// Resources are 16-bit handles (0xFFFF invalid). Draws are recorded per view (256 views) and
// run at frame(): views in id order, the draws of one view in submission order, each draw with
// the view state it was submitted under.

#include <cstdint>

namespace rkit {

constexpr uint16_t kInvalidHandle = 0xFFFF;
constexpr uint16_t kMaxViews = 256;

#define RKIT_HANDLE(name)                                 \
    struct name {                                         \
        uint16_t idx = kInvalidHandle;                    \
        bool operator==(const name&) const = default;     \
    };                                                    \
    inline bool isValid(name h) { return h.idx != kInvalidHandle; }

RKIT_HANDLE(VertexBufferHandle)
RKIT_HANDLE(IndexBufferHandle)
RKIT_HANDLE(DynamicVertexBufferHandle)
RKIT_HANDLE(TextureHandle)
RKIT_HANDLE(FrameBufferHandle)
RKIT_HANDLE(UniformHandle)
RKIT_HANDLE(ShaderHandle)
RKIT_HANDLE(ProgramHandle)
#undef RKIT_HANDLE

enum class RendererType : int { Noop = 0, OpenGLES = 1, OpenGL = 2 };

// Render state bits of one draw.
constexpr uint64_t STATE_WRITE_R = 0x1;
constexpr uint64_t STATE_WRITE_G = 0x2;
constexpr uint64_t STATE_WRITE_B = 0x4;
constexpr uint64_t STATE_WRITE_A = 0x8;
constexpr uint64_t STATE_WRITE_RGB = 0x7;
constexpr uint64_t STATE_DEPTH_TEST_LESS = 0x10;
constexpr uint64_t STATE_BLEND_SHIFT = 12;
constexpr uint64_t STATE_BLEND_MASK = 0xFFFFull << STATE_BLEND_SHIFT;
// Blend equation, for colour and alpha alike: 0 add, 1 subtract, 2 reverse subtract, 3 min, 4 max.
constexpr uint64_t STATE_BLEND_EQUATION_SHIFT = 28;
constexpr uint64_t STATE_BLEND_EQUATION_MASK = 0x7ull << STATE_BLEND_EQUATION_SHIFT;
constexpr uint64_t STATE_BLEND_EQ_SUB = 1ull << STATE_BLEND_EQUATION_SHIFT;
constexpr uint64_t STATE_BLEND_EQ_MIN = 3ull << STATE_BLEND_EQUATION_SHIFT;
constexpr uint64_t STATE_BLEND_EQ_MAX = 4ull << STATE_BLEND_EQUATION_SHIFT;
constexpr uint64_t STATE_PT_TRISTRIP = 0x0001000000000000ull;
constexpr uint64_t STATE_PT_LINES = 0x0002000000000000ull;
constexpr uint64_t STATE_PT_MASK = 0x000F000000000000ull;
constexpr uint64_t STATE_DEFAULT = STATE_WRITE_RGB | STATE_WRITE_A;

enum BlendFactor : uint64_t {
    BLEND_ZERO = 1,
    BLEND_ONE,
    BLEND_SRC_COLOR,
    BLEND_INV_SRC_COLOR,
    BLEND_SRC_ALPHA,
    BLEND_INV_SRC_ALPHA,
    BLEND_DST_ALPHA,
    BLEND_INV_DST_ALPHA,
    BLEND_DST_COLOR,
    BLEND_INV_DST_COLOR
};
constexpr uint64_t stateBlend(uint64_t srcRgb, uint64_t dstRgb, uint64_t srcA, uint64_t dstA)
{
    return (srcRgb | dstRgb << 4 | srcA << 8 | dstA << 12) << STATE_BLEND_SHIFT;
}

constexpr uint16_t CLEAR_COLOR = 0x1;
constexpr uint16_t CLEAR_DEPTH = 0x2;
constexpr uint16_t CLEAR_STENCIL = 0x4;

// Texture and sampler flags.
constexpr uint32_t SAMPLER_U_CLAMP = 0x1;
constexpr uint32_t SAMPLER_V_CLAMP = 0x2;
constexpr uint32_t SAMPLER_POINT = 0x4;
constexpr uint32_t TEXTURE_RT = 0x100;

constexpr uint16_t BUFFER_INDEX32 = 0x1;

enum class TextureFormat : int { Unknown = 0, R8, RG8, RGB8, RGBA8, BGRA8, D24S8 };
uint32_t bytesPerPixel(TextureFormat format);

enum class Attrib : int { Position = 0, TexCoord0, Color0, TexCoord1, Normal, Count };
enum class AttribType : int { Uint8 = 0, Float, Int16 };

class VertexLayout {
public:
    VertexLayout& begin();
    VertexLayout& add(Attrib attrib, uint8_t num, AttribType type, bool normalized = false);
    void end();
    uint16_t getStride() const { return m_stride; }
    uint32_t getHash() const { return m_hash; }
    bool has(Attrib a) const { return m_num[static_cast<int>(a)] != 0; }
    uint8_t num(Attrib a) const { return m_num[static_cast<int>(a)]; }
    uint16_t offset(Attrib a) const { return m_offset[static_cast<int>(a)]; }
    AttribType type(Attrib a) const { return m_type[static_cast<int>(a)]; }
    bool normalized(Attrib a) const { return m_normalized[static_cast<int>(a)]; }

private:
    uint8_t m_num[static_cast<int>(Attrib::Count)] = {};
    uint16_t m_offset[static_cast<int>(Attrib::Count)] = {};
    AttribType m_type[static_cast<int>(Attrib::Count)] = {};
    bool m_normalized[static_cast<int>(Attrib::Count)] = {};
    uint16_t m_stride = 0;
    uint32_t m_hash = 0;
};

// A block of bytes handed to the kit. Blocks from alloc and copy are freed by the kit; a
// reference calls its release function once the kit is done with it.
struct Memory {
    uint8_t* data = nullptr;
    uint32_t size = 0;
};
using ReleaseFn = void (*)(void* data, void* userData);
const Memory* alloc(uint32_t size);
const Memory* copy(const void* data, uint32_t size);
const Memory* makeRef(const void* data, uint32_t size, ReleaseFn release = nullptr, void* userData = nullptr);
// Frees a block the kit was never given.
void release(const Memory* mem);

struct Init {
    void* nativeWindow = nullptr;  // X11 window id; null for a surfaceless context
    int width = 0;
    int height = 0;
    bool transparent = false;  // a back buffer with alpha
    bool vsync = true;
};

// False (and one log line) when no surface or context can be made; the kit stays down.
bool init(const Init& init);

// A failure of the GPU that the context does not recover from: a lost context (a GPU reset,
// EGL_CONTEXT_LOST) or an allocation the GPU could not serve (GL_OUT_OF_MEMORY). The first one
// since init is logged once; from then on frames draw nothing until shutdown and a new init.
enum class Fault : int { NoFault = 0, OutOfMemory, ContextLost };
Fault getFault();

namespace testing {
// Makes the kit meet a fault as the driver would report it: OutOfMemory fails the next buffer,
// texture or frame buffer allocation, ContextLost the next frame's presentation.
void failNext(Fault fault);
}  // namespace testing
bool isInitialized();
void reset(int width, int height);
void shutdown();
RendererType getRendererType();

struct Caps {
    bool index32 = true;
    uint32_t maxTextureSize = 0;
};
const Caps* getCaps();

struct Stats {
    int64_t cpuTimeFrame = 0;  // ticks between the starts of the last two frames
    int64_t cpuTimerFreq = 1000000000;
    uint32_t numDraw = 0;
    uint32_t numViewsUsed = 0;
    // Frames presented as the frame before stood, being the same draws of unchanged resources.
    uint32_t framesReused = 0;
    // Frames of the same draws of unchanged resources as the frame before, which did not build
    // on what its targets held: the same picture, presented again or drawn again (a window that
    // loses its back buffer at each swap is drawn again).
    uint32_t framesRepeated = 0;
};
const Stats* getStats();
// The next frame time sample counts as this many milliseconds (after an idle pause).
void setNextFrameTime(double milliseconds);

// Answered at once on this platform.
struct FrameStatistics {
    uint32_t a = 0, b = 0, c = 0;
    uint64_t d = 0, e = 0;
};
bool getFrameStatistics(FrameStatistics* out);
uint32_t getLastPresentCount();
bool waitRenderFrame(uint32_t milliseconds);

VertexBufferHandle createVertexBuffer(const Memory* mem, const VertexLayout& layout);
void destroy(VertexBufferHandle h);
IndexBufferHandle createIndexBuffer(const Memory* mem, uint16_t flags = 0);
void destroy(IndexBufferHandle h);
DynamicVertexBufferHandle createDynamicVertexBuffer(uint32_t num, const VertexLayout& layout, uint16_t flags = 0);
void update(DynamicVertexBufferHandle h, uint32_t startVertex, const Memory* mem);
void destroy(DynamicVertexBufferHandle h);

struct TransientVertexBuffer {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t startVertex = 0;
    uint16_t stride = 0;
    VertexLayout layout;
};
struct TransientIndexBuffer {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t startIndex = 0;
    bool index32 = false;
};
bool allocTransientVertexBuffer(TransientVertexBuffer* tvb, uint32_t num, const VertexLayout& layout);
bool allocTransientIndexBuffer(TransientIndexBuffer* tib, uint32_t num, bool index32 = false);

bool isTextureValid(uint16_t depth, bool cubeMap, uint16_t numLayers, TextureFormat format, uint32_t flags);
TextureHandle createTexture2D(uint16_t width, uint16_t height, bool hasMips, uint16_t numLayers,
                              TextureFormat format, uint32_t flags, const Memory* mem = nullptr);
TextureHandle createTexture3D(uint16_t width, uint16_t height, uint16_t depth, bool hasMips, TextureFormat format,
                              uint32_t flags, const Memory* mem = nullptr);
TextureHandle createTextureCube(uint16_t size, bool hasMips, uint16_t numLayers, TextureFormat format,
                                uint32_t flags, const Memory* mem = nullptr);
// Rows of `pitch` bytes (0: packed) into a rectangle of a 2-D texture (layer 0, mip 0), or of
// one cube side.
void updateTexture2D(TextureHandle h, uint16_t x, uint16_t y, uint16_t width, uint16_t height, const Memory* mem,
                     uint16_t pitch = 0);
void updateTextureCube(TextureHandle h, uint8_t side, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                       const Memory* mem, uint16_t pitch = 0);
void setName(TextureHandle h, const char* name);
void destroy(TextureHandle h);
uint32_t liveTextures();

FrameBufferHandle createFrameBuffer(uint16_t width, uint16_t height, TextureFormat format, uint32_t textureFlags);
// A frame buffer on the native window the kit was brought up with: draws go to its back buffer.
FrameBufferHandle createFrameBuffer(void* nativeWindow, uint16_t width, uint16_t height,
                                    TextureFormat format = TextureFormat::RGBA8,
                                    TextureFormat depthFormat = TextureFormat::D24S8);
TextureHandle getTexture(FrameBufferHandle h, uint8_t attachment = 0);
void destroy(FrameBufferHandle h);

enum class UniformType : int { Sampler = 0, Vec4, Mat4 };
UniformHandle createUniform(const char* name, UniformType type, uint16_t num = 1);
void destroy(UniformHandle h);

// Shader blocks: a "VSH\n" or "FSH\n" line, then GLSL 330 source.
ShaderHandle createShader(const Memory* mem);
void setName(ShaderHandle h, const char* name);
ProgramHandle createProgram(ShaderHandle vsh, ShaderHandle fsh = {}, bool destroyShaders = false);
void destroy(ShaderHandle h);
void destroy(ProgramHandle h);

enum class ViewMode : int { Default = 0, Sequential };
void setViewRect(uint16_t id, uint16_t x, uint16_t y, uint16_t width, uint16_t height);
void setViewScissor(uint16_t id, uint16_t x = 0, uint16_t y = 0, uint16_t width = 0, uint16_t height = 0);
void setViewClear(uint16_t id, uint16_t flags, uint32_t rgba = 0, float depth = 1.0f, uint8_t stencil = 0);
void setViewFrameBuffer(uint16_t id, FrameBufferHandle fb);
void setViewTransform(uint16_t id, const float* view, const float* proj);
void setViewMode(uint16_t id, ViewMode mode);
void resetView(uint16_t id);

void setState(uint64_t state, uint32_t rgba = 0);
void setTransform(const float* mtx);
void setScissor(uint16_t x, uint16_t y, uint16_t width, uint16_t height);
void setTexture(uint8_t stage, UniformHandle sampler, TextureHandle texture, uint32_t flags = UINT32_MAX);
void setUniform(UniformHandle h, const void* value, uint16_t num = 1);
void setVertexBuffer(uint8_t stream, VertexBufferHandle h, uint32_t start = 0, uint32_t num = UINT32_MAX);
void setVertexBuffer(uint8_t stream, DynamicVertexBufferHandle h, uint32_t start = 0, uint32_t num = UINT32_MAX);
void setVertexBuffer(uint8_t stream, const TransientVertexBuffer* tvb, uint32_t start = 0,
                     uint32_t num = UINT32_MAX);
void setIndexBuffer(IndexBufferHandle h, uint32_t first = 0, uint32_t num = UINT32_MAX);
void setIndexBuffer(const TransientIndexBuffer* tib, uint32_t first = 0, uint32_t num = UINT32_MAX);
// An empty draw: the view's clear happens even when nothing is drawn into it.
void touch(uint16_t id);
void submit(uint16_t id, ProgramHandle program, uint32_t depth = 0);
// Drops the draw state set since the last submit.
void discard();

// True once after the kit's own drawing window was uncovered: its picture must be drawn again.
bool takeExposed();
// Whether the kit draws into a window of its own, whose exposures takeExposed sees; any thread.
bool watchesOwnExposure();
// Runs the frame's views and presents the whole back buffer; returns the frame number.
uint32_t frame(int x = 0, int y = 0, int width = 0, int height = 0, bool capture = false);
// Drawing once with every program and state the first frames will use, so that a driver that
// builds a shader variant at the first draw of a program with a given state, target format and
// texture kind (llvmpipe: tens of milliseconds each) builds it then rather than inside a later
// frame. The draws run at once, outside any frame, into a frame buffer of at most 8 x 8 pixels
// made as createFrameBuffer makes one, sampling stand-in textures (sizes held to 1 .. 8, chosen
// by the caller so that their being powers of two or not matches the real ones) made likewise;
// all of it is deleted before it returns. Nothing of it is presented, read back, counted in
// Stats or changes what the next frame is compared with. At most 32 draws; returns those made.
struct WarmTexture {
    UniformHandle sampler;
    uint16_t width = 1, height = 1;
    TextureFormat format = TextureFormat::RGBA8;
    uint32_t flags = 0;
};
struct WarmDraw {
    ProgramHandle program;
    uint64_t state = STATE_DEFAULT;
    VertexLayout layout;
    IndexBufferHandle indices;  // the draws' own (its first six indices), or a quad of the kit's
    WarmTexture textures[2];
    uint8_t numTextures = 0;
};
uint32_t warmUp(const WarmDraw* draws, uint32_t count, uint16_t width, uint16_t height);
uint32_t getFrameNumber();
// Copies a rectangle (top-left coordinates) of the frame buffer's colour texture (invalid: the
// back buffer) into dst, 4 bytes a pixel, lowest row first, once the returned frame number is
// presented; 0 for an empty rectangle.
uint32_t requestPickColor(FrameBufferHandle fb, int x, int y, int width, int height, void* dst);
// Whether a read-back of the frame buffer waits for the next frame's draws.
bool readBackPending(FrameBufferHandle fb);
uint32_t requestScreenShot(FrameBufferHandle fb, int x, int y, int width, int height, void* dst);
// Forgets requests whose destination lies in [begin, end); their pixels are never written.
void cancelReadBacks(const void* begin, const void* end);

}  // namespace rkit
