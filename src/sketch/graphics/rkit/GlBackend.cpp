// The kit's OpenGL 3.3 core back end over EGL: an X11 window surface, or a surfaceless context
// with a frame buffer standing for the back buffer.
#define GL_GLEXT_PROTOTYPES 1
#include <atomic>
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/rkit/rkit.h"
#include "icore/BrushLog.h"

namespace rkit {

namespace {

constexpr const char* kTag = "rkit";

// One entry of the table behind vertex, index and dynamic vertex buffer handles. The size bounds
// every update and the draws from static and dynamic buffers; the layout stays default for index
// buffers.
struct Buffer {
    bool live = false;
    GLuint id = 0;
    GLenum target = GL_ARRAY_BUFFER;
    VertexLayout layout;
    uint32_t size = 0;  // bytes
    bool index32 = false;
};

struct Texture {
    bool live = false;
    GLuint id = 0;
    GLenum target = GL_TEXTURE_2D;
    uint16_t width = 0, height = 0, depth = 1;
    TextureFormat format = TextureFormat::RGBA8;
    uint32_t flags = 0;
};

// Owns its depth renderbuffer and its colour texture: destroying the frame buffer destroys both,
// so the handle that getTexture hands out is borrowed. An entry with window set has no GL objects
// of its own and stands for the back buffer.
struct FrameBuffer {
    bool live = false;
    GLuint fbo = 0;
    GLuint depth = 0;
    TextureHandle texture;
    bool window = false;  // the back buffer
    uint16_t width = 0, height = 0;
};

// Known by name: execute looks the name up in the program it draws with, so one uniform serves
// every program that declares it.
struct Uniform {
    bool live = false;
    std::string name;
    UniformType type = UniformType::Vec4;
    uint16_t num = 1;
};

struct Shader {
    bool live = false;
    GLuint id = 0;
    GLenum stage = GL_VERTEX_SHADER;
};

struct Program {
    bool live = false;
    GLuint id = 0;
    ShaderHandle vsh, fsh;
    bool ownsShaders = false;
    std::vector<GLint> uniformLocations;  // by uniform handle
};

// Read by the host's thread: whether the kit draws into its own child window.
std::atomic<bool> s_ownWindow{false};

// Settings of one view, kept from frame to frame until they are set again or resetView is called.
// Each submitted draw takes a copy, so a change affects later draws only. Rectangles count from
// the top left; a rect without width or height stands for the whole target, and such a scissor for
// no scissor.
struct ViewState {
    uint16_t rect[4] = {0, 0, 0, 0};
    uint16_t scissor[4] = {0, 0, 0, 0};
    uint16_t clearFlags = 0;
    uint32_t clearRgba = 0;
    float clearDepth = 1.0f;
    uint8_t clearStencil = 0;
    FrameBufferHandle fb;
    float view[16];
    float proj[16];
    bool hasView = false, hasProj = false;
};

enum class BufKind : uint8_t { NoBuffer, Static, Dynamic, Transient };

// A draw recorded by the set* calls and carried out in frame(). It refers to resources by handle,
// so a resource destroyed between submit and frame is looked up in vain and its part is skipped or
// bound as none. A count of UINT32_MAX means up to the end of a static or dynamic buffer.
struct Draw {
    uint16_t view = 0;
    uint32_t sequence = 0;
    bool touchOnly = false;
    ViewState viewState;
    uint64_t state = STATE_DEFAULT;
    float model[16];
    bool hasModel = false;
    uint16_t scissor[4] = {0, 0, 0, 0};
    bool hasScissor = false;
    ProgramHandle program;
    struct Bind {
        UniformHandle uniform;
        TextureHandle texture;
    } textures[8];
    uint8_t numTextures = 0;
    // Uniform handle and its values, copied when set. A uniform set twice appears twice and the
    // later values win, since execute applies them in order.
    std::vector<std::pair<uint16_t, std::vector<float>>> uniforms;
    BufKind vbKind = BufKind::NoBuffer;
    // Index into g.buffers for static and dynamic buffers alike; transient draws use the offset
    // and layout below instead.
    uint16_t vb = kInvalidHandle;
    uint32_t vbStart = 0, vbNum = UINT32_MAX;
    VertexLayout tvbLayout;
    uint32_t tvbOffset = 0;
    BufKind ibKind = BufKind::NoBuffer;
    uint16_t ib = kInvalidHandle;
    uint32_t ibFirst = 0, ibNum = UINT32_MAX;
    bool tibIndex32 = false;
    uint32_t tibOffset = 0;
};

// One pending copy of target pixels to the caller's memory. It goes through three steps:
// requested, issued into a pixel buffer at the end of the next frame, and copied to dst once its
// frame number is reached. dst is borrowed and must stay valid until then, unless cancelReadBacks
// clears it.
struct ReadBack {
    GLuint pbo = 0;
    GLsync fence = nullptr;
    void* dst = nullptr;
    uint32_t bytes = 0;
    uint32_t frame = 0;
    bool issued = false;
    FrameBufferHandle fb;
    int x = 0, y = 0, width = 0, height = 0;
};

// All state of the kit. shutdown destroys this object and builds a new one in place, so whatever
// has to outlive a shutdown must be saved there by hand, as caps is.
struct Context {
    bool up = false;
    Display* x11 = nullptr;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    void* window = nullptr;
    // A window of our own inside the given one, when no GL config draws into that one's visual.
    Window child = 0;
    Colormap childColormap = 0;
    bool surfaceless = false;
    GLuint backFbo = 0, backColor = 0, backDepth = 0;
    int width = 0, height = 0;
    GLuint vao = 0;
    Caps caps;
    Stats stats;
    uint32_t frameNumber = 0;
    std::chrono::steady_clock::time_point lastFrameStart;
    bool haveLastFrame = false;
    double nextFrameTime = -1;
    bool errorLogged = false;
    Fault fault = Fault::NoFault;
    Fault injected = Fault::NoFault;
    // glGetGraphicsResetStatus, when the context reports resets.
    GLenum (*resetStatus)() = nullptr;
    // The last frame run, to know an unchanged frame: it is not run again, since its targets
    // still hold what it drew.
    std::vector<uint8_t> lastFrame, thisFrame;
    uint64_t content = 0;  // counts changes of resources (buffers, textures, frame buffers ...)
    uint64_t lastContent = ~0ull;
    bool lastReusable = false;  // its picture did not depend on what the targets held before it
    bool preserved = false;     // the window keeps its back buffer's picture across swaps
    bool mustRedraw = true;
    EGLint surfaceSize[2] = {0, 0};  // of the window surface at the last frame run

    std::vector<Buffer> buffers;  // vertex, index, dynamic handles share one table
    std::vector<Texture> textures;
    std::vector<FrameBuffer> frameBuffers;
    std::vector<Uniform> uniforms;
    std::vector<Shader> shaders;
    std::vector<Program> programs;
    ViewState views[kMaxViews];
    Draw pending;
    std::vector<Draw> draws;
    uint32_t sequence = 0;
    std::vector<uint8_t> transientVertices, transientIndices;
    GLuint transientVbo = 0, transientIbo = 0;
    std::vector<ReadBack> readBacks;
    std::vector<GLsync> inFlight;  // submissions the rasterizer may still be working on, oldest first
    uint8_t boundStages = 0;       // texture stages that may hold a texture
};

// The single instance. Its GL calls act on the context current on the calling thread, so resource
// calls and frame() belong on the thread that called init.
Context g;

// Must be called by whatever alters a resource that a recorded draw can refer to. The encoded
// frame holds handles, not contents, so without the count a frame drawn from an updated texture
// would compare equal to the last one and not be run.
void changed()
{
    ++g.content;
}

// 4,194,304 bytes of transient vertices per frame. init reserves this much, so growing within the
// limit does not move the data handed out earlier.
constexpr uint32_t kTransientVertexBytes = 0x100000 * 4;
// Indices drawn between two flushes within a frame.
constexpr uint64_t kFlushIndices = 1 << 16;
// 3,145,728 bytes, enough for 1,572,864 indices of 16 bits; reserved in init for the same reason
// as the vertices.
constexpr uint32_t kTransientIndexBytes = 0x300000;
// Submissions (a frame, or a part of one between two flushes) queued to the rasterizer at once.
constexpr size_t kMaxInFlight = 2;
constexpr uint32_t kMaxWarmDraws = 32;

template <typename T>
uint16_t allocSlot(std::vector<T>& table)
{
    // Takes the lowest free entry, so indices are reused and carry no generation: a handle kept
    // after its destroy can name a newer object. The entry is not marked live here; the caller
    // fills it before allocating again, or the same index is given out twice.
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i].live) return static_cast<uint16_t>(i);
    if (table.size() >= kInvalidHandle) return kInvalidHandle;
    // Growing the table can move its entries, so pointers from slot() must not be held across an
    // allocation in the same table.
    table.emplace_back();
    return static_cast<uint16_t>(table.size() - 1);
}

// Turns a handle index into its entry, or null when it is out of range or destroyed. Handles from
// outside go through here before they are followed.
template <typename T>
T* slot(std::vector<T>& table, uint16_t idx)
{
    if (idx >= table.size() || !table[idx].live) return nullptr;
    return &table[idx];
}

void identity(float* m)
{
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = m[5] = m[10] = m[15] = 1;
}

void mul(float* out, const float* a, const float* b)
{
    // Column-major: out = a * b.
    float r[16];
    // Gathers the result in r first, so out may be the same array as a or b.
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    std::memcpy(out, r, sizeof(r));
}

// The context cannot go on: logged once, and every later frame draws nothing.
void fail(Fault fault, const char* where, unsigned code)
{
    // The first fault wins and stays until shutdown replaces the context, so one loss does not
    // fill the log with its consequences.
    if (g.fault != Fault::NoFault) return;
    g.fault = fault;
    Brush2::BrushLog::e(kTag, "rkit: %s at %s (0x%04x): drawing stops until the kit is brought up again",
                        fault == Fault::ContextLost ? "the GPU context was lost" : "the GPU is out of memory", where,
                        code);
}

// Takes one pending GL error. Memory exhaustion and a lost context become a lasting fault; any
// other error is logged once per init, which keeps a mistake repeated in each frame from flooding
// the log.
void checkError(const char* where)
{
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    if (error == GL_OUT_OF_MEMORY || error == GL_CONTEXT_LOST) {
        fail(error == GL_OUT_OF_MEMORY ? Fault::OutOfMemory : Fault::ContextLost, where, error);
        return;
    }
    if (!g.errorLogged)
        Brush2::BrushLog::e(kTag, "OpenGL error 0x%04x at %s", static_cast<unsigned>(error), where);
    g.errorLogged = true;
}

// After a GPU allocation: true when it was not served (the object is then given up).
bool allocationFailed(const char* where)
{
    // A failure requested by testing::failNext is used up here, at the next allocation, and then
    // treated like a real one.
    if (g.injected == Fault::OutOfMemory) {
        g.injected = Fault::NoFault;
        fail(Fault::OutOfMemory, where, GL_OUT_OF_MEMORY);
    }
    checkError(where);
    // Reports the lasting fault, not just this allocation: once the kit has failed, further
    // creations are given up too, even if GL served them.
    return g.fault != Fault::NoFault;
}

// After presenting: a context lost to a GPU reset or a power event.
void checkPresented(bool swapped)
{
    if (g.injected == Fault::ContextLost) {
        g.injected = Fault::NoFault;
        fail(Fault::ContextLost, "frame", EGL_CONTEXT_LOST);
    }
    // Swapping may fail for reasons that do not end the context; only EGL_CONTEXT_LOST is taken as
    // a fault.
    if (!swapped) {
        const EGLint error = eglGetError();
        if (error == EGL_CONTEXT_LOST) fail(Fault::ContextLost, "frame", static_cast<unsigned>(error));
    }
    if (g.resetStatus) {
        if (const GLenum status = g.resetStatus(); status != GL_NO_ERROR)
            fail(Fault::ContextLost, "frame", status);
    }
}

int xErrors = 0;
// Replaces Xlib's default handler, which ends the process. X errors arrive late, so callers run
// XSync before they read the count.
int onXError(Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

bool makeContext(EGLConfig config)
{
    eglBindAPI(EGL_OPENGL_API);
    // Asked to report GPU resets where the driver can; otherwise a plain context.
    const EGLint robust[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                             EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                             EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY, EGL_LOSE_CONTEXT_ON_RESET, EGL_NONE};
    g.context = eglCreateContext(g.display, config, EGL_NO_CONTEXT, robust);
    g.resetStatus = nullptr;
    if (g.context != EGL_NO_CONTEXT) {
        // A returned pointer does not prove support, as EGL may give one for any name. init looks
        // for the extension once the context is current and drops the pointer if it is absent.
        g.resetStatus = reinterpret_cast<GLenum (*)()>(eglGetProcAddress("glGetGraphicsResetStatusARB"));
        return true;
    }
    const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                              3,
                              EGL_CONTEXT_MINOR_VERSION,
                              3,
                              EGL_CONTEXT_OPENGL_PROFILE_MASK,
                              EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                              EGL_NONE};
    g.context = eglCreateContext(g.display, config, EGL_NO_CONTEXT, attribs);
    return g.context != EGL_NO_CONTEXT;
}

// Brings up a context with no window system, using Mesa's surfaceless platform. What it opened
// before a failure stays in g, and init passes that to teardownDisplay.
bool initSurfaceless(const Init& init)
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return false;
    g.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (g.display == EGL_NO_DISPLAY || !eglInitialize(g.display, nullptr, nullptr)) return false;
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(g.display, configAttribs, &config, 1, &count) || count < 1) return false;
    if (!makeContext(config)) return false;
    // With no surface there is no default frame buffer to draw into, which is why makeBackBuffer
    // builds one for this mode.
    if (!eglMakeCurrent(g.display, EGL_NO_SURFACE, EGL_NO_SURFACE, g.context)) return false;
    g.surfaceless = true;
    (void)init;
    return true;
}

// Opens its own X connection, checks that the window exists, picks a config for the window's
// visual (or makes a child window with another visual), and binds a context to the surface. On
// failure the display objects stay in g for teardownDisplay to release; only the X error handler
// is restored here.
bool initWindow(const Init& init)
{
    g.x11 = XOpenDisplay(nullptr);
    if (!g.x11) return false;
    const Window window = static_cast<Window>(reinterpret_cast<uintptr_t>(init.nativeWindow));
    // A bad window id must not end the process through the default X error handler.
    XSync(g.x11, False);
    auto* previous = XSetErrorHandler(onXError);
    xErrors = 0;
    // The window belongs to another connection; its owner unbinds before destroying it, and a
    // window already gone fails the init here.
    auto release = [&] {
        XSync(g.x11, False);
        XSetErrorHandler(previous);
    };
    XWindowAttributes attributes;
    const bool haveAttributes = XGetWindowAttributes(g.x11, window, &attributes) != 0;
    // Waits for the server's answer so that an error about the window id is counted before it is
    // tested.
    XSync(g.x11, False);
    if (!haveAttributes || xErrors) {
        Brush2::BrushLog::e(kTag, "rkit: window 0x%lx is gone", static_cast<unsigned long>(window));
        release();
        return false;
    }
    const VisualID visual = XVisualIDFromVisual(attributes.visual);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    bool ok = getPlatformDisplay != nullptr;
    if (ok) g.display = getPlatformDisplay(EGL_PLATFORM_X11_KHR, g.x11, nullptr);
    ok = ok && g.display != EGL_NO_DISPLAY && eglInitialize(g.display, nullptr, nullptr);
    EGLConfig chosen = nullptr;
    if (ok) {
        const EGLint alpha = init.transparent ? 8 : 0;
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_WINDOW_BIT,
                                        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                        EGL_ALPHA_SIZE, alpha, EGL_NONE};
        EGLint count = 0;
        // Asked twice: the first call gives the number of matches, the second fills an array of
        // that size. All matches are needed because EGL's sorting does not take the window's
        // visual into account.
        eglChooseConfig(g.display, configAttribs, nullptr, 0, &count);
        std::vector<EGLConfig> configs(static_cast<size_t>(std::max(count, 0)));
        if (count > 0) eglChooseConfig(g.display, configAttribs, configs.data(), count, &count);
        // The surface must match the window's own visual (an ARGB visual for transparency).
        for (EGLConfig config : configs) {
            EGLint id = 0;
            eglGetConfigAttrib(g.display, config, EGL_NATIVE_VISUAL_ID, &id);
            if (static_cast<VisualID>(id) == visual) {
                chosen = config;
                break;
            }
        }
        if (!chosen && !configs.empty()) {
            // A 32-bit (see-through) visual has no config on every driver: draw into an opaque
            // window of a visual it does have, covering the given one. It selects no input, so
            // pointer events still reach the given window.
            Brush2::BrushLog::w(kTag, "rkit: no EGL config for the window's visual 0x%lx (depth %d): drawing into a child",
                                static_cast<unsigned long>(visual), attributes.depth);
            // Uses the first config whose visual the server knows. If the child window then fails,
            // no other config is tried and chosen stays null.
            for (EGLConfig config : configs) {
                EGLint id = 0;
                eglGetConfigAttrib(g.display, config, EGL_NATIVE_VISUAL_ID, &id);
                XVisualInfo wanted{};
                wanted.visualid = static_cast<VisualID>(id);
                int found = 0;
                XVisualInfo* info = id ? XGetVisualInfo(g.x11, VisualIDMask, &wanted, &found) : nullptr;
                if (!info || found < 1) {
                    if (info) XFree(info);
                    continue;
                }
                g.childColormap = XCreateColormap(g.x11, window, info->visual, AllocNone);
                XSetWindowAttributes a{};
                // A colormap and a border pixel have to be given when the visual differs from the
                // parent's; the inherited defaults would make the server refuse the window with
                // BadMatch.
                a.colormap = g.childColormap;
                a.border_pixel = 0;
                // With no background the server leaves the child's pixels alone, so it does not
                // paint over them before the kit draws.
                a.background_pixmap = None;
                // Exposure is the one event asked for; takeExposed reads it to learn that the
                // child's picture must be presented again.
                a.event_mask = ExposureMask;
                g.child = XCreateWindow(g.x11, window, 0, 0, static_cast<unsigned>(std::max(attributes.width, 1)),
                                        static_cast<unsigned>(std::max(attributes.height, 1)), 0, info->depth,
                                        InputOutput, info->visual, CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask,
                                        &a);
                XFree(info);
                XMapWindow(g.x11, g.child);
                XSync(g.x11, False);
                if (!xErrors && g.child) chosen = config;
                // Published for watchesOwnExposure, which another thread may call, hence the
                // atomic outside the context.
                s_ownWindow = !xErrors && g.child;
                break;
            }
        }
        if (!chosen)
            Brush2::BrushLog::e(kTag, "rkit: no EGL config for the window's visual 0x%lx (depth %d, %d configs)",
                                static_cast<unsigned long>(visual), attributes.depth, count);
        ok = chosen != nullptr && makeContext(chosen);
    }
    if (ok) {
        const Window target = g.child ? g.child : window;
        g.surface = eglCreateWindowSurface(g.display, chosen, static_cast<EGLNativeWindowType>(target), nullptr);
        // Makes sure an X error raised by creating the surface is counted before ok is decided.
        XSync(g.x11, False);
        ok = g.surface != EGL_NO_SURFACE && !xErrors;
    }
    ok = ok && eglMakeCurrent(g.display, g.surface, g.surface, g.context);
    if (ok) {
        // A back buffer that keeps its picture lets an unchanged frame be presented undrawn.
        EGLint behaviour = 0;
        // Asks for preserved swaps and then reads the setting back, since a request alone does not
        // show what the surface does. Where this fails, unchanged frames are drawn again before
        // each swap.
        g.preserved = eglSurfaceAttrib(g.display, g.surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) &&
                      eglQuerySurface(g.display, g.surface, EGL_SWAP_BEHAVIOR, &behaviour) &&
                      behaviour == EGL_BUFFER_PRESERVED;
        // Drops the error that a refused attribute leaves behind, so it is not mistaken for a
        // later failure.
        eglGetError();
    }
    // Restored on success and failure alike; the sync inside lets outstanding errors reach our
    // handler before the former one returns.
    release();
    if (ok) eglSwapInterval(g.display, init.vsync ? 1 : 0);
    return ok;
}

// Builds the colour texture and depth-stencil buffer that stand for the back buffer without a
// window; does nothing with one. Called by init and again by reset, when the old objects are
// deleted first. Sizes below 1 become 1, so a 0 x 0 start still gives a complete frame buffer.
void makeBackBuffer()
{
    if (!g.surfaceless) return;
    if (g.backFbo) {
        glDeleteFramebuffers(1, &g.backFbo);
        glDeleteTextures(1, &g.backColor);
        glDeleteRenderbuffers(1, &g.backDepth);
    }
    glGenTextures(1, &g.backColor);
    glBindTexture(GL_TEXTURE_2D, g.backColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, std::max(g.width, 1), std::max(g.height, 1), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &g.backDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, g.backDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, std::max(g.width, 1), std::max(g.height, 1));
    glGenFramebuffers(1, &g.backFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, g.backFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.backColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g.backDepth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    allocationFailed("backBuffer");
}

// Releases display objects in reverse order of use: the context is unbound, then surface and
// context go, then EGL, and only then the child window and the X connection that EGL was working
// on. It accepts a partly finished init, and resetting the fields makes a second call harmless.
void teardownDisplay()
{
    if (g.display != EGL_NO_DISPLAY) {
        eglMakeCurrent(g.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (g.surface != EGL_NO_SURFACE) eglDestroySurface(g.display, g.surface);
        if (g.context != EGL_NO_CONTEXT) eglDestroyContext(g.display, g.context);
        eglTerminate(g.display);
    }
    s_ownWindow = false;
    if (g.x11 && g.child) XDestroyWindow(g.x11, g.child);
    if (g.x11 && g.childColormap) XFreeColormap(g.x11, g.childColormap);
    g.child = 0;
    g.childColormap = 0;
    if (g.x11) XCloseDisplay(g.x11);
    g.x11 = nullptr;
    g.display = EGL_NO_DISPLAY;
    g.surface = EGL_NO_SURFACE;
    g.context = EGL_NO_CONTEXT;
}

// Where a view draws: the GL frame buffer and the size needed to turn top-left rectangles into
// GL's bottom-left ones.
struct Target {
    GLuint fbo = 0;
    int width = 0, height = 0;
};

// An invalid or destroyed handle, like a window frame buffer, resolves to the back buffer. Its
// size is the one given to init or reset, not the one stored with the window's frame buffer.
Target targetOf(FrameBufferHandle fb)
{
    if (FrameBuffer* f = slot(g.frameBuffers, fb.idx); f && !f->window) return {f->fbo, f->width, f->height};
    return {g.surfaceless ? g.backFbo : 0u, g.width, g.height};
}

// Translates one 4-bit factor of the state word; a value outside the list counts as GL_ONE.
GLenum blendFactor(uint64_t f)
{
    switch (f) {
    case BLEND_ZERO: return GL_ZERO;
    case BLEND_ONE: return GL_ONE;
    case BLEND_SRC_COLOR: return GL_SRC_COLOR;
    case BLEND_INV_SRC_COLOR: return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
    case BLEND_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DST_ALPHA: return GL_DST_ALPHA;
    case BLEND_INV_DST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DST_COLOR: return GL_DST_COLOR;
    case BLEND_INV_DST_COLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
    }
}

struct GlFormat {
    GLint internal;
    GLenum format;
    GLenum type;
};

// Gives the storage format and the layout of uploaded data. BGRA8 is stored as RGBA8 and differs
// only in the byte order of its uploads, so shaders see the usual channels. Formats not listed are
// handled as RGBA8.
GlFormat glFormat(TextureFormat format)
{
    switch (format) {
    case TextureFormat::R8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case TextureFormat::RG8: return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE};
    case TextureFormat::RGB8: return {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE};
    case TextureFormat::BGRA8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case TextureFormat::D24S8: return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
    default: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

// Applies to the texture now bound to target. The third coordinate is clamped whatever the flags
// say.
void applySampler(GLenum target, uint32_t flags)
{
    const GLint wrapU = (flags & SAMPLER_U_CLAMP) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    const GLint wrapV = (flags & SAMPLER_V_CLAMP) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    const GLint filter = (flags & SAMPLER_POINT) ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapU);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapV);
    glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // GL's default minifying filter expects mipmaps, and a texture without them would be
    // incomplete and not sample properly; setting a plain filter avoids that.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
}

// Ends a submission and waits for the one before the last: a software rasterizer (llvmpipe)
// keeps the memory it took for every submission queued to it, so when its threads lagged
// behind on a busy machine, frames piled up and a page drawn a frame every 100 strokes held
// up to 6 kB a stroke more.
void submitted()
{
    // A fence marks the end of the commands so far, and the flush makes sure they are started.
    if (GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) g.inFlight.push_back(fence);
    glFlush();
    // With three fences queued the oldest is waited for and removed, which leaves two. The wait is
    // bounded at five seconds, so a stuck driver delays the caller instead of hanging it for good.
    while (g.inFlight.size() > kMaxInFlight) {
        glClientWaitSync(g.inFlight.front(), GL_SYNC_FLUSH_COMMANDS_BIT, 5000000000ull);
        glDeleteSync(g.inFlight.front());
        g.inFlight.erase(g.inFlight.begin());
    }
}

// Copies finished read backs to their destinations and frees their GL objects. With all set, those
// issued are completed whatever frame they were promised for; requests not issued yet have no
// pixel buffer and stay in the list.
void finishReadBacks(bool all)
{
    for (auto it = g.readBacks.begin(); it != g.readBacks.end();) {
        if (!it->issued || (!all && it->frame > g.frameNumber)) {
            ++it;
            continue;
        }
        // The copy normally finished a frame ago, so this wait is short; it is also what makes the
        // mapped bytes complete.
        if (it->fence) {
            glClientWaitSync(it->fence, GL_SYNC_FLUSH_COMMANDS_BIT, 5000000000ull);
            glDeleteSync(it->fence);
        }
        // A cancelled read back has no destination: its pixels are dropped, but its buffer and
        // fence are still freed.
        if (it->dst) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, it->pbo);
            if (const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, it->bytes, GL_MAP_READ_BIT)) {
                std::memcpy(it->dst, mapped, it->bytes);
                glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
            }
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        }
        glDeleteBuffers(1, &it->pbo);
        it = g.readBacks.erase(it);
    }
}

// Queues copies from the targets as the frame has left them. With a pixel buffer bound,
// glReadPixels writes there without stalling for the GPU, and finishReadBacks maps it later.
void issueReadBacks()
{
    for (ReadBack& r : g.readBacks) {
        if (r.issued) continue;
        const Target t = targetOf(r.fb);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
        glGenBuffers(1, &r.pbo);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, r.pbo);
        glBufferData(GL_PIXEL_PACK_BUFFER, r.bytes, nullptr, GL_STREAM_READ);
        // Packs rows without padding, so the destination needs exactly width * height * 4 bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Top-left rectangle to OpenGL rows, lowest first.
        glReadPixels(r.x, t.height - r.y - r.height, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        r.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        r.issued = true;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

// Points the attributes at the bound array buffer, using the Attrib value as location, the same
// numbers createProgram binds names to. Attributes absent from the layout are switched off,
// because the one vertex array is shared and would keep an earlier draw's pointers.
void bindVertexLayout(const VertexLayout& layout, uintptr_t base)
{
    for (int a = 0; a < static_cast<int>(Attrib::Count); ++a) {
        const auto attrib = static_cast<Attrib>(a);
        if (!layout.has(attrib)) {
            glDisableVertexAttribArray(a);
            continue;
        }
        glEnableVertexAttribArray(a);
        const AttribType t = layout.type(attrib);
        const GLenum type = t == AttribType::Float ? GL_FLOAT : t == AttribType::Int16 ? GL_SHORT : GL_UNSIGNED_BYTE;
        glVertexAttribPointer(a, layout.num(attrib), type, layout.normalized(attrib) ? GL_TRUE : GL_FALSE,
                              layout.getStride(), reinterpret_cast<const void*>(base + layout.offset(attrib)));
    }
}

// Flips a top-left rectangle for GL: on a target 600 high, y 50 with height 100 becomes y 450.
void setRect(GLenum what, const uint16_t* r, const Target& t)
{
    const int y = t.height - r[1] - r[3];
    if (what == GL_SCISSOR_TEST)
        glScissor(r[0], y, r[2], r[3]);
    else
        glViewport(r[0], y, r[2], r[3]);
}

// Appends the raw bytes of a value. Used field by field rather than on whole structs, whose
// padding bytes could differ between equal draws.
template <typename T>
void put(std::vector<uint8_t>& out, const T& value)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

void putFloats(std::vector<uint8_t>& out, const float* f, size_t n)
{
    const auto* p = reinterpret_cast<const uint8_t*>(f);
    out.insert(out.end(), p, p + n * sizeof(float));
}

// Everything of a draw that decides what it puts on its target.
void encode(std::vector<uint8_t>& out, const Draw& d)
{
    // The order and the flags written before optional parts keep two different draws from
    // producing the same bytes. A new field that affects the picture must be added here, or a
    // frame differing only in it would be taken for a repeat.
    const ViewState& v = d.viewState;
    put(out, d.view);
    put(out, d.touchOnly);
    for (uint16_t x : v.rect) put(out, x);
    for (uint16_t x : v.scissor) put(out, x);
    put(out, v.clearFlags);
    put(out, v.clearRgba);
    put(out, v.clearDepth);
    put(out, v.clearStencil);
    put(out, v.fb.idx);
    put(out, v.hasView);
    if (v.hasView) putFloats(out, v.view, 16);
    put(out, v.hasProj);
    if (v.hasProj) putFloats(out, v.proj, 16);
    // A touch only applies its view's clear, so nothing below matters for it.
    if (d.touchOnly) return;
    put(out, d.state);
    put(out, d.hasModel);
    if (d.hasModel) putFloats(out, d.model, 16);
    put(out, d.hasScissor);
    if (d.hasScissor)
        for (uint16_t x : d.scissor) put(out, x);
    put(out, d.program.idx);
    put(out, d.numTextures);
    for (uint8_t i = 0; i < d.numTextures; ++i) {
        put(out, d.textures[i].uniform.idx);
        put(out, d.textures[i].texture.idx);
    }
    put(out, static_cast<uint32_t>(d.uniforms.size()));
    for (const auto& [handle, values] : d.uniforms) {
        put(out, handle);
        put(out, static_cast<uint32_t>(values.size()));
        putFloats(out, values.data(), values.size());
    }
    put(out, d.vbKind);
    put(out, d.vb);
    put(out, d.vbStart);
    put(out, d.vbNum);
    // The transient bytes and their layout are left out: allocating them calls changed(), which
    // already rules out a repeat.
    put(out, d.tvbOffset);
    put(out, d.ibKind);
    put(out, d.ib);
    put(out, d.ibFirst);
    put(out, d.ibNum);
    put(out, d.tibIndex32);
    put(out, d.tibOffset);
}

// Whether running the frame again gives the same picture whatever its targets held: every
// blending draw goes onto a target wholly cleared earlier in the frame, and no draw samples a
// frame buffer that the frame draws into later (last frame's picture).
bool reusable(const std::vector<Draw>& draws)
{
    // Entry 0 of each table is the back buffer and entry i + 1 is frame buffer i. writtenLater is
    // filled for the whole frame up front, written and cleared as the walk reaches each draw.
    std::vector<uint8_t> cleared(g.frameBuffers.size() + 1), written(g.frameBuffers.size() + 1),
        writtenLater(g.frameBuffers.size() + 1);
    auto slotOf = [](FrameBufferHandle fb) {
        const FrameBuffer* f = slot(g.frameBuffers, fb.idx);
        return f && !f->window ? static_cast<size_t>(fb.idx) + 1 : size_t{0};  // 0: the back buffer
    };
    for (const Draw& d : draws) writtenLater[slotOf(d.viewState.fb)] = 1;
    int lastView = -1;
    for (const Draw& d : draws) {
        const ViewState& v = d.viewState;
        const size_t target = slotOf(v.fb);
        // Matches execute, which clears at the first draw of a view and takes the settings from
        // that draw's snapshot.
        if (d.view != lastView && (v.clearFlags & CLEAR_COLOR)) {
            const Target t = targetOf(v.fb);
            const uint16_t* r = v.scissor[2] && v.scissor[3] ? v.scissor : v.rect;
            // A clear limited to part of the target leaves old pixels around it, so it does not
            // count.
            const bool whole = (r[2] == 0 && r[3] == 0) ||
                               (r[0] == 0 && r[1] == 0 && r[2] >= t.width && r[3] >= t.height);
            if (whole) cleared[target] = 1;
        }
        lastView = d.view;
        written[target] = 1;
        if (d.touchOnly) continue;
        const uint64_t blend = (d.state & STATE_BLEND_MASK) >> STATE_BLEND_SHIFT;
        // Blending one times source plus zero times target is plain replacement, so it is let
        // through like a draw without blending. Other blending mixes in the target's pixels, which
        // must then come from this frame's own clear.
        if (blend && blend != (BLEND_ONE | BLEND_ZERO << 4 | BLEND_ONE << 8 | BLEND_ZERO << 12) && !cleared[target])
            return false;
        for (uint8_t i = 0; i < d.numTextures; ++i)
            for (size_t f = 0; f < g.frameBuffers.size(); ++f) {
                const FrameBuffer& fb = g.frameBuffers[f];
                // Sampling a frame buffer that is drawn into only afterwards shows the previous
                // frame's picture, and running the frame again would then give a different result.
                // One that this frame does not draw into at all is fine, as its content stays put.
                if (fb.live && !fb.window && fb.texture == d.textures[i].texture && writtenLater[f + 1] &&
                    !written[f + 1])
                    return false;
            }
    }
    return true;
}

// Colour mask, depth test and blending of a draw's state bits.
void applyState(uint64_t s)
{
    glColorMask((s & STATE_WRITE_R) != 0, (s & STATE_WRITE_G) != 0, (s & STATE_WRITE_B) != 0,
                (s & STATE_WRITE_A) != 0);
    if (s & STATE_DEPTH_TEST_LESS) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // Four factors of 4 bits, lowest first: source colour, target colour, source alpha, target
    // alpha. All zero means blending is off rather than a blend with zero factors.
    const uint64_t blend = (s & STATE_BLEND_MASK) >> STATE_BLEND_SHIFT;
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(blendFactor(blend & 0xF), blendFactor((blend >> 4) & 0xF),
                            blendFactor((blend >> 8) & 0xF), blendFactor((blend >> 12) & 0xF));
        static const GLenum kEquations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
        const uint64_t eq = (s & STATE_BLEND_EQUATION_MASK) >> STATE_BLEND_EQUATION_SHIFT;
        // The equation indexes the table above; values past its end fall back to addition.
        glBlendEquation(eq < 5 ? kEquations[eq] : GL_FUNC_ADD);
    } else {
        glDisable(GL_BLEND);
    }
}

// Binds a texture to a stage and points the named sampler at that stage. The program must already
// be in use, because glUniform1i writes to the current one.
void bindStage(GLuint program, uint8_t stage, GLenum target, GLuint texture, const char* sampler)
{
    glActiveTexture(GL_TEXTURE0 + stage);
    glBindTexture(target, texture);
    // Remembers how many stages may be occupied, so that unbindStagesFrom clears just those.
    if (stage >= g.boundStages) g.boundStages = static_cast<uint8_t>(stage + 1);
    if (!sampler) return;
    const GLint l = glGetUniformLocation(program, sampler);
    if (l >= 0) glUniform1i(l, stage);
}

// A stage a draw sets no texture on samples none, rather than what an earlier draw left there:
// what it shows is then the same whatever came before, and so is the shader variant a driver
// such as llvmpipe builds for it (one keyed to the texture it finds), which a warm-up can build.
void unbindStagesFrom(uint8_t stage)
{
    for (uint8_t s = stage; s < g.boundStages; ++s) {
        // A stage has one binding per texture kind and any of the three may have been used, so all
        // are cleared.
        glActiveTexture(GL_TEXTURE0 + s);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        glBindTexture(GL_TEXTURE_3D, 0);
    }
    if (stage < g.boundStages) g.boundStages = stage;
}

// Returns the indices (or vertices) it handed to GL.
uint32_t execute(const Draw& d, bool firstOfView)
{
    const ViewState& v = d.viewState;
    const Target t = targetOf(v.fb);
    // Carries out one draw in the order clear, fixed state, program and uniforms, textures,
    // geometry. It relies on little from the previous draw, but clearing depends on firstOfView,
    // so draws must come grouped by view.
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    uint16_t rect[4] = {v.rect[0], v.rect[1], v.rect[2], v.rect[3]};
    if (rect[2] == 0 || rect[3] == 0) {
        rect[2] = static_cast<uint16_t>(t.width);
        rect[3] = static_cast<uint16_t>(t.height);
    }
    setRect(GL_VIEWPORT, rect, t);
    if (firstOfView && v.clearFlags) {
        glEnable(GL_SCISSOR_TEST);
        setRect(GL_SCISSOR_TEST, v.scissor[2] && v.scissor[3] ? v.scissor : rect, t);
        // glClear obeys the write masks, and the previous draw may have masked channels, so they
        // are opened first.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        GLbitfield bits = 0;
        if (v.clearFlags & CLEAR_COLOR) {
            // The colour is packed as 0xRRGGBBAA: 0x336699FF clears to 0.2, 0.4, 0.6 and 1.0.
            const uint32_t c = v.clearRgba;
            glClearColor(((c >> 24) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                         (c & 0xFF) / 255.0f);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        if (v.clearFlags & CLEAR_DEPTH) {
            glClearDepth(v.clearDepth);
            bits |= GL_DEPTH_BUFFER_BIT;
        }
        if (v.clearFlags & CLEAR_STENCIL) {
            glClearStencil(v.clearStencil);
            bits |= GL_STENCIL_BUFFER_BIT;
        }
        glClear(bits);
    }
    if (d.touchOnly) return 0;
    Program* program = slot(g.programs, d.program.idx);
    if (!program) return 0;

    // The draw's own scissor replaces the view's; the two are not intersected.
    const uint16_t* scissor = d.hasScissor ? d.scissor : (v.scissor[2] && v.scissor[3] ? v.scissor : nullptr);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
        setRect(GL_SCISSOR_TEST, scissor, t);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    const uint64_t s = d.state;
    applyState(s);
    glUseProgram(program->id);
    float view[16], proj[16], model[16], viewProj[16], mvp[16];
    identity(view);
    identity(proj);
    identity(model);
    if (v.hasView) std::memcpy(view, v.view, sizeof(view));
    if (v.hasProj) std::memcpy(proj, v.proj, sizeof(proj));
    if (d.hasModel) std::memcpy(model, d.model, sizeof(model));
    // Matrices are column-major and act on column vectors, so a vertex passes through model, then
    // view, then projection. Missing ones stay identity.
    mul(viewProj, proj, view);
    mul(mvp, viewProj, model);
    const GLuint id = program->id;
    // The built-in matrices are looked up by name and set where a program declares them; a
    // location of -1 means it does not.
    if (GLint l = glGetUniformLocation(id, "u_modelViewProj"); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, mvp);
    if (GLint l = glGetUniformLocation(id, "u_model"); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, model);
    if (GLint l = glGetUniformLocation(id, "u_viewProj"); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, viewProj);
    if (GLint l = glGetUniformLocation(id, "u_proj"); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, proj);
    for (const auto& [handle, values] : d.uniforms) {
        Uniform* u = slot(g.uniforms, handle);
        if (!u) continue;
        const GLint l = glGetUniformLocation(id, u->name.c_str());
        if (l < 0) continue;
        // Counts array elements, not floats: 8 floats are two vectors, 32 floats are two matrices.
        const GLsizei n = static_cast<GLsizei>(values.size() / (u->type == UniformType::Mat4 ? 16 : 4));
        if (u->type == UniformType::Mat4)
            glUniformMatrix4fv(l, n, GL_FALSE, values.data());
        else
            glUniform4fv(l, n, values.data());
    }
    for (uint8_t stage = 0; stage < d.numTextures; ++stage) {
        const auto& bind = d.textures[stage];
        Texture* tex = slot(g.textures, bind.texture.idx);
        Uniform* u = slot(g.uniforms, bind.uniform.idx);
        // A destroyed or unset texture binds 0, so the stage does not show what an earlier draw
        // put there.
        bindStage(id, stage, tex ? tex->target : GL_TEXTURE_2D, tex ? tex->id : 0,
                  u ? u->name.c_str() : nullptr);
    }
    unbindStagesFrom(d.numTextures);

    glBindVertexArray(g.vao);
    uint32_t numVertices = 0;
    if (d.vbKind == BufKind::Transient) {
        glBindBuffer(GL_ARRAY_BUFFER, g.transientVbo);
        // The start vertex is folded into the attribute base, so drawing begins at vertex 0 and
        // index 0 means the start vertex. With offset 160, start 2 and stride 16 the base is byte
        // 192.
        bindVertexLayout(d.tvbLayout, d.tvbOffset + static_cast<uintptr_t>(d.vbStart) * d.tvbLayout.getStride());
        numVertices = d.vbNum;
    } else if (Buffer* vb = slot(g.buffers, d.vb)) {
        glBindBuffer(GL_ARRAY_BUFFER, vb->id);
        bindVertexLayout(vb->layout, static_cast<uintptr_t>(d.vbStart) * vb->layout.getStride());
        const uint32_t stride = std::max<uint32_t>(vb->layout.getStride(), 1);
        // Limits the count to what the buffer holds: 320 bytes at stride 16 are 20 vertices, so
        // starting at 18 leaves at most 2.
        numVertices = std::min(d.vbNum, vb->size / stride - std::min(d.vbStart, vb->size / stride));
    } else {
        // Without vertices there is nothing to draw, but the view's clear above has already taken
        // place.
        return 0;
    }
    uint32_t drawn = 0;
    const uint64_t pt = s & STATE_PT_MASK;
    const GLenum mode = pt == STATE_PT_TRISTRIP ? GL_TRIANGLE_STRIP : pt == STATE_PT_LINES ? GL_LINES : GL_TRIANGLES;
    if (d.ibKind == BufKind::Transient) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.transientIbo);
        const uint32_t size = d.tibIndex32 ? 4 : 2;
        glDrawElements(mode, static_cast<GLsizei>(d.ibNum), d.tibIndex32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(d.tibOffset + d.ibFirst * size)));
        drawn = d.ibNum;
    } else if (Buffer* ib = slot(g.buffers, d.ib)) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->id);
        const uint32_t size = ib->index32 ? 4 : 2;
        const uint32_t total = ib->size / size;
        const uint32_t first = std::min(d.ibFirst, total);
        // The same limit for indices: a first beyond the end gives 0 indices, and UINT32_MAX
        // becomes the rest of the buffer.
        const uint32_t num = std::min(d.ibNum, total - first);
        glDrawElements(mode, static_cast<GLsizei>(num), ib->index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(first * size)));
        drawn = num;
    } else if (numVertices != UINT32_MAX) {
        glDrawArrays(mode, 0, static_cast<GLsizei>(numVertices));
        drawn = numVertices;
    }
    ++g.stats.numDraw;
    return drawn;
}

// Turns the pending settings into a recorded draw with a snapshot of its view, then resets the
// pending draw. State, textures, buffers and uniforms therefore have to be set anew for each
// submit. An invalid view id also discards what was set.
void submitPending(uint16_t id, ProgramHandle program, bool touchOnly)
{
    if (id >= kMaxViews) {
        g.pending = Draw();
        return;
    }
    Draw d = std::move(g.pending);
    g.pending = Draw();
    d.view = id;
    d.sequence = g.sequence++;
    d.touchOnly = touchOnly;
    d.viewState = g.views[id];
    d.program = program;
    g.draws.push_back(std::move(d));
}

}  // namespace

bool init(const Init& init)
{
    // A second init starts from scratch: existing resources are deleted and old handles lose their
    // objects.
    if (g.up) shutdown();
    g.width = init.width;
    g.height = init.height;
    g.window = init.nativeWindow;
    const bool ok = init.nativeWindow ? initWindow(init) : initSurfaceless(init);
    if (!ok) {
        Brush2::BrushLog::e(kTag, "rkit::init failed (window %p, EGL error 0x%x)", init.nativeWindow,
                            static_cast<unsigned>(eglGetError()));
        // Also releases what a failed window or surfaceless setup left half built.
        teardownDisplay();
        return false;
    }
    g.up = true;
    g.errorLogged = false;
    glGenVertexArrays(1, &g.vao);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (g.resetStatus) {
        // Resets are reported only where the extension is.
        GLint count = 0;
        bool robust = false;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count && !robust; ++i) {
            const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
            robust = name && std::strcmp(name, "GL_ARB_robustness") == 0;
        }
        if (!robust) g.resetStatus = nullptr;
    }
    g.caps.maxTextureSize = static_cast<uint32_t>(maxSize);
    g.caps.index32 = true;
    glGenBuffers(1, &g.transientVbo);
    glGenBuffers(1, &g.transientIbo);
    // The pointers given out by the transient allocators point straight into these vectors and
    // must survive later allocations in the same frame. Reserving the full limit now is what keeps
    // resize from moving them.
    g.transientVertices.reserve(kTransientVertexBytes);
    g.transientIndices.reserve(kTransientIndexBytes);
    // If the GPU refuses this memory, init still succeeds but getFault reports it and frame()
    // draws nothing.
    makeBackBuffer();
    for (auto& v : g.views) v = ViewState();
    g.haveLastFrame = false;
    checkError("init");
    return true;
}

bool isInitialized()
{
    return g.up;
}

Fault getFault()
{
    return g.fault;
}

void testing::failNext(Fault fault)
{
    // The fault fires at its own check: OutOfMemory at the next allocation, ContextLost after the
    // next frame is presented.
    g.injected = fault;
}

// Takes a new back buffer size. Counting it as a change makes the next frame run, since the old
// picture no longer fits.
void reset(int width, int height)
{
    changed();
    if (!g.up) return;
    g.width = width;
    g.height = height;
    // X refuses windows without width or height, so such sizes leave the child as it is. The flush
    // sends the request now, as it would otherwise wait in Xlib's buffer.
    if (g.child && width > 0 && height > 0) {
        XResizeWindow(g.x11, g.child, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XFlush(g.x11);
    }
    makeBackBuffer();
}

bool watchesOwnExposure()
{
    return s_ownWindow.load();
}

bool takeExposed()
{
    // Only our own child is ours to watch: the given window's exposures are its owner's.
    if (!g.up || !g.child) return false;
    bool exposed = false;
    XEvent event;
    while (XCheckTypedWindowEvent(g.x11, g.child, Expose, &event)) exposed = true;
    // All queued exposures are drained and lead to one redraw. The flag is needed because the
    // frame's draws may well be the same as before, and frame() would otherwise reuse the picture
    // that the window has lost.
    if (exposed) g.mustRedraw = true;
    return exposed;
}

void shutdown()
{
    if (!g.up) return;
    // Delivers issued read backs to their destinations while the context still exists. Requests
    // not issued are dropped and their destinations stay untouched.
    finishReadBacks(true);
    for (GLsync fence : g.inFlight) glDeleteSync(fence);
    // GL objects go before teardownDisplay, since deleting them needs the context to be current.
    for (auto& b : g.buffers)
        if (b.live) glDeleteBuffers(1, &b.id);
    for (auto& t : g.textures)
        if (t.live) glDeleteTextures(1, &t.id);
    for (auto& f : g.frameBuffers) {
        if (f.live && f.fbo) glDeleteFramebuffers(1, &f.fbo);
        if (f.live && f.depth) glDeleteRenderbuffers(1, &f.depth);
    }
    for (auto& s : g.shaders)
        if (s.live) glDeleteShader(s.id);
    for (auto& p : g.programs)
        if (p.live) glDeleteProgram(p.id);
    if (g.backFbo) {
        glDeleteFramebuffers(1, &g.backFbo);
        glDeleteTextures(1, &g.backColor);
        glDeleteRenderbuffers(1, &g.backDepth);
    }
    glDeleteBuffers(1, &g.transientVbo);
    glDeleteBuffers(1, &g.transientIbo);
    glDeleteVertexArrays(1, &g.vao);
    teardownDisplay();
    const Caps caps = g.caps;
    // Rebuilds the context in place, which empties the tables, clears the fault and restarts frame
    // numbers at 0. The address stays the same, so pointers from getCaps and getStats remain
    // usable, and caps is carried over.
    g.~Context();
    new (&g) Context();
    g.caps = caps;
}

RendererType getRendererType()
{
    return g.up ? RendererType::OpenGL : RendererType::Noop;
}

const Caps* getCaps()
{
    return &g.caps;
}

const Stats* getStats()
{
    return &g.stats;
}

void setNextFrameTime(double milliseconds)
{
    // Used for the next frame that runs and then forgotten; a negative value means the time is
    // measured instead.
    g.nextFrameTime = milliseconds;
}

bool getFrameStatistics(FrameStatistics* out)
{
    if (out) *out = FrameStatistics();
    return false;
}

uint32_t getLastPresentCount()
{
    return 0;
}

bool waitRenderFrame(uint32_t)
{
    return false;
}

// Shared by the static and dynamic creators. Null data allocates the size without filling it. If
// the GPU refuses the memory, the slot is freed again and an invalid handle comes back.
static uint16_t createBuffer(GLenum target, const void* data, uint32_t size, GLenum usage, const VertexLayout* layout,
                             bool index32)
{
    changed();
    if (!g.up) return kInvalidHandle;
    const uint16_t idx = allocSlot(g.buffers);
    if (idx == kInvalidHandle) return idx;
    Buffer& b = g.buffers[idx];
    b = Buffer();
    b.live = true;
    b.target = target;
    b.size = size;
    b.index32 = index32;
    if (layout) b.layout = *layout;
    glGenBuffers(1, &b.id);
    glBindBuffer(target, b.id);
    glBufferData(target, size, data, usage);
    glBindBuffer(target, 0);
    if (allocationFailed("createBuffer")) {
        glDeleteBuffers(1, &b.id);
        b.live = false;
        return kInvalidHandle;
    }
    return idx;
}

static void destroyBuffer(uint16_t idx)
{
    changed();
    if (Buffer* b = slot(g.buffers, idx)) {
        glDeleteBuffers(1, &b->id);
        b->live = false;
    }
}

// Overwrites part of a buffer and releases mem in all cases. Data past the end is cut off: 40
// bytes at offset 80 of a 100-byte buffer write 20.
static void updateBuffer(uint16_t idx, uint32_t offsetBytes, const Memory* mem)
{
    changed();
    if (Buffer* b = slot(g.buffers, idx); b && mem && offsetBytes < b->size) {
        glBindBuffer(b->target, b->id);
        glBufferSubData(b->target, offsetBytes, std::min(mem->size, b->size - offsetBytes), mem->data);
        glBindBuffer(b->target, 0);
    }
    release(mem);
}

// Takes over mem: it is released here whether or not the buffer was made, so the caller must not
// touch it afterwards.
VertexBufferHandle createVertexBuffer(const Memory* mem, const VertexLayout& layout)
{
    const uint16_t idx = mem ? createBuffer(GL_ARRAY_BUFFER, mem->data, mem->size, GL_STATIC_DRAW, &layout, false)
                             : kInvalidHandle;
    release(mem);
    return {idx};
}

void destroy(VertexBufferHandle h)
{
    destroyBuffer(h.idx);
}

IndexBufferHandle createIndexBuffer(const Memory* mem, uint16_t flags)
{
    const uint16_t idx = mem ? createBuffer(GL_ELEMENT_ARRAY_BUFFER, mem->data, mem->size, GL_STATIC_DRAW, nullptr,
                                            (flags & BUFFER_INDEX32) != 0)
                             : kInvalidHandle;
    release(mem);
    return {idx};
}

void destroy(IndexBufferHandle h)
{
    destroyBuffer(h.idx);
}

// Allocates room for num vertices with undefined content; update fills it.
DynamicVertexBufferHandle createDynamicVertexBuffer(uint32_t num, const VertexLayout& layout, uint16_t)
{
    return {createBuffer(GL_ARRAY_BUFFER, nullptr, num * layout.getStride(), GL_DYNAMIC_DRAW, &layout, false)};
}

void update(DynamicVertexBufferHandle h, uint32_t startVertex, const Memory* mem)
{
    const Buffer* b = slot(g.buffers, h.idx);
    // The start is counted in vertices and turned into bytes with the stride the buffer was
    // created with.
    updateBuffer(h.idx, b ? startVertex * b->layout.getStride() : 0, mem);
}

void destroy(DynamicVertexBufferHandle h)
{
    destroyBuffer(h.idx);
}

bool allocTransientVertexBuffer(TransientVertexBuffer* tvb, uint32_t num, const VertexLayout& layout)
{
    // Counts as a change because the bytes written here are not part of the encoded frame. A frame
    // with transient geometry is therefore run each time.
    changed();
    if (!g.up || !tvb) return false;
    const uint32_t stride = layout.getStride();
    // Aligned to the stride so that the start vertex is a whole number.
    uint32_t offset = static_cast<uint32_t>(g.transientVertices.size());
    // Rounds up to a multiple of the stride: with 50 bytes used and stride 16 the block starts at
    // 64, which is vertex 4.
    offset = (offset + stride - 1) / std::max<uint32_t>(stride, 1) * stride;
    if (offset + num * stride > kTransientVertexBytes) return false;
    g.transientVertices.resize(offset + num * stride);
    // The memory belongs to the kit and holds until the next frame(), which clears the vector; the
    // caller writes its vertices directly into it.
    tvb->data = g.transientVertices.data() + offset;
    tvb->size = num * stride;
    tvb->startVertex = offset / std::max<uint32_t>(stride, 1);
    tvb->stride = static_cast<uint16_t>(stride);
    tvb->layout = layout;
    return true;
}

bool allocTransientIndexBuffer(TransientIndexBuffer* tib, uint32_t num, bool index32)
{
    changed();
    if (!g.up || !tib) return false;
    const uint32_t size = index32 ? 4 : 2;
    uint32_t offset = static_cast<uint32_t>(g.transientIndices.size());
    // Aligned to 4 bytes so that 16-bit and 32-bit index blocks can follow each other: after 6
    // bytes the next block starts at 8.
    offset = (offset + 3) / 4 * 4;
    if (offset + num * size > kTransientIndexBytes) return false;
    g.transientIndices.resize(offset + num * size);
    tib->data = g.transientIndices.data() + offset;
    tib->size = num * size;
    tib->startIndex = offset / size;
    tib->index32 = index32;
    return true;
}

bool isTextureValid(uint16_t depth, bool, uint16_t numLayers, TextureFormat format, uint32_t)
{
    // Refuses depth formats, array textures and formats without a known pixel size.
    return bytesPerPixel(format) != 0 && format != TextureFormat::D24S8 && numLayers == 1 && depth >= 1;
}

// Common path of all texture kinds. It releases mem on each way out and returns an invalid handle
// when the request is refused or the GPU has no memory.
static TextureHandle createTexture(GLenum target, uint16_t width, uint16_t height, uint16_t depth, bool hasMips,
                                   TextureFormat format, uint32_t flags, const Memory* mem)
{
    changed();
    TextureHandle h;
    if (!g.up || width == 0 || height == 0 || bytesPerPixel(format) == 0) {
        release(mem);
        return h;
    }
    const uint32_t limit = g.caps.maxTextureSize ? g.caps.maxTextureSize : 16384;
    const uint32_t bpp = bytesPerPixel(format);
    const uint32_t sides = target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
    // GL reads this many bytes from mem without knowing its size, so smaller data is refused
    // first. Computed in 64 bits: a cube of side 2048 at 4 bytes per pixel needs 100,663,296
    // bytes.
    const uint64_t needed = static_cast<uint64_t>(width) * height * depth * bpp * sides;
    if (width > limit || height > limit || (mem && mem->size < needed)) {
        Brush2::BrushLog::e(kTag, "texture %ux%u refused", width, height);
        release(mem);
        return h;
    }
    h.idx = allocSlot(g.textures);
    if (h.idx == kInvalidHandle) {
        release(mem);
        return h;
    }
    Texture& t = g.textures[h.idx];
    t = Texture();
    t.live = true;
    t.target = target;
    t.width = width;
    t.height = height;
    t.depth = depth;
    t.format = format;
    t.flags = flags;
    glGenTextures(1, &t.id);
    glBindTexture(target, t.id);
    // Rows are tightly packed. With GL's default alignment of 4, a row of 3 one-byte pixels would
    // be read as 4 bytes and shift the rows after it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GlFormat f = glFormat(format);
    const uint8_t* data = mem ? mem->data : nullptr;
    if (target == GL_TEXTURE_3D) {
        glTexImage3D(target, 0, f.internal, width, height, depth, 0, f.format, f.type, data);
    } else if (target == GL_TEXTURE_CUBE_MAP) {
        const size_t side = static_cast<size_t>(width) * height * bpp;
        // The data holds the six faces one after another in GL's order, starting with positive X.
        for (uint32_t s = 0; s < 6; ++s)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + s, 0, f.internal, width, height, 0, f.format, f.type,
                         data ? data + s * side : nullptr);
    } else {
        glTexImage2D(target, 0, f.internal, width, height, 0, f.format, f.type, data);
    }
    applySampler(target, flags);
    if (hasMips) glGenerateMipmap(target);
    glBindTexture(target, 0);
    release(mem);
    if (allocationFailed("createTexture")) {
        glDeleteTextures(1, &t.id);
        t.live = false;
        return {};
    }
    return h;
}

TextureHandle createTexture2D(uint16_t width, uint16_t height, bool hasMips, uint16_t, TextureFormat format,
                              uint32_t flags, const Memory* mem)
{
    return createTexture(GL_TEXTURE_2D, width, height, 1, hasMips, format, flags, mem);
}

TextureHandle createTexture3D(uint16_t width, uint16_t height, uint16_t depth, bool hasMips, TextureFormat format,
                              uint32_t flags, const Memory* mem)
{
    return createTexture(GL_TEXTURE_3D, width, height, depth, hasMips, format, flags, mem);
}

TextureHandle createTextureCube(uint16_t size, bool hasMips, uint16_t, TextureFormat format, uint32_t flags,
                                const Memory* mem)
{
    return createTexture(GL_TEXTURE_CUBE_MAP, size, size, 1, hasMips, format, flags, mem);
}

// Shared by the 2D and cube updates: face names the image to write, while the texture is bound to
// its own target. A rectangle outside the texture or too little data leaves the texture unchanged;
// mem is released either way.
static void updateTextureRect(TextureHandle h, GLenum face, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                              const Memory* mem, uint16_t pitch)
{
    changed();
    Texture* t = slot(g.textures, h.idx);
    const uint32_t bpp = t ? bytesPerPixel(t->format) : 0;
    // A pitch of 0 means tightly packed rows.
    const uint32_t rowBytes = pitch ? pitch : width * bpp;
    if (t && mem && x + width <= t->width && y + height <= t->height &&
        mem->size >= static_cast<uint64_t>(rowBytes) * (height ? height - 1 : 0) + width * bpp) {
        glBindTexture(t->target, t->id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // GL wants the row length in pixels, so a pitch of 64 bytes at 4 bytes per pixel becomes
        // 16. It is set back to 0 afterwards because createTexture assumes packed rows and does
        // not set it.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowBytes / std::max<uint32_t>(bpp, 1)));
        const GlFormat f = glFormat(t->format);
        glTexSubImage2D(face, 0, x, y, width, height, f.format, f.type, mem->data);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glBindTexture(t->target, 0);
    }
    release(mem);
}

void updateTexture2D(TextureHandle h, uint16_t x, uint16_t y, uint16_t width, uint16_t height, const Memory* mem,
                     uint16_t pitch)
{
    updateTextureRect(h, GL_TEXTURE_2D, x, y, width, height, mem, pitch);
}

void updateTextureCube(TextureHandle h, uint8_t side, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                       const Memory* mem, uint16_t pitch)
{
    // A side above 5 is taken as the last face, which keeps the enum within the cube's six.
    updateTextureRect(h, GL_TEXTURE_CUBE_MAP_POSITIVE_X + std::min<uint8_t>(side, 5), x, y, width, height, mem,
                      pitch);
}

void setName(TextureHandle h, const char* name)
{
    if (Texture* t = slot(g.textures, h.idx); t && name)
        glObjectLabel(GL_TEXTURE, t->id, static_cast<GLsizei>(std::min<size_t>(std::strlen(name), 255)), name);
}

void destroy(TextureHandle h)
{
    changed();
    if (Texture* t = slot(g.textures, h.idx)) {
        glDeleteTextures(1, &t->id);
        t->live = false;
    }
}

// Includes the colour textures that frame buffers own.
uint32_t liveTextures()
{
    return static_cast<uint32_t>(std::count_if(g.textures.begin(), g.textures.end(), [](const Texture& t) {
        return t.live;
    }));
}

// Makes an off-screen target with a colour texture and a depth-stencil buffer. The texture is
// created first; if a later step fails it is destroyed along with the rest, so the caller gets
// either a complete frame buffer or an invalid handle.
FrameBufferHandle createFrameBuffer(uint16_t width, uint16_t height, TextureFormat format, uint32_t textureFlags)
{
    changed();
    FrameBufferHandle h;
    const TextureHandle texture =
        createTexture(GL_TEXTURE_2D, width, height, 1, false, format, textureFlags | TEXTURE_RT, nullptr);
    if (!isValid(texture)) return h;
    h.idx = allocSlot(g.frameBuffers);
    if (h.idx == kInvalidHandle) {
        destroy(texture);
        return h;
    }
    FrameBuffer& f = g.frameBuffers[h.idx];
    f = FrameBuffer();
    f.live = true;
    f.texture = texture;
    f.width = width;
    f.height = height;
    glGenRenderbuffers(1, &f.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, f.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &f.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, f.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.textures[texture.idx].id, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, f.depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (allocationFailed("createFrameBuffer") || !complete) {
        // Covers a partly built entry too, as the slot already holds the texture and the GL ids
        // made so far.
        destroy(h);
        return {};
    }
    return h;
}

// Gives a handle for the back buffer and accepts only the window passed to init. No GL object is
// made, and drawing to it ends up in targetOf's fallback.
FrameBufferHandle createFrameBuffer(void* nativeWindow, uint16_t width, uint16_t height, TextureFormat,
                                    TextureFormat)
{
    changed();
    FrameBufferHandle h;
    if (!g.up || !nativeWindow || nativeWindow != g.window) return h;
    h.idx = allocSlot(g.frameBuffers);
    if (h.idx == kInvalidHandle) return h;
    FrameBuffer& f = g.frameBuffers[h.idx];
    f = FrameBuffer();
    f.live = true;
    f.window = true;
    f.width = width;
    f.height = height;
    return h;
}

TextureHandle getTexture(FrameBufferHandle h, uint8_t attachment)
{
    const FrameBuffer* f = slot(g.frameBuffers, h.idx);
    return f && attachment == 0 ? f->texture : TextureHandle{};
}

void destroy(FrameBufferHandle h)
{
    changed();
    if (FrameBuffer* f = slot(g.frameBuffers, h.idx)) {
        if (f->fbo) glDeleteFramebuffers(1, &f->fbo);
        if (f->depth) glDeleteRenderbuffers(1, &f->depth);
        destroy(f->texture);
        f->live = false;
    }
}

UniformHandle createUniform(const char* name, UniformType type, uint16_t num)
{
    if (!name) return {};
    // A name already in use returns the existing handle with its first type and count, whatever is
    // asked now. Callers asking for one name thus share the entry, and a destroy by one ends it
    // for the others.
    for (size_t i = 0; i < g.uniforms.size(); ++i)
        if (g.uniforms[i].live && g.uniforms[i].name == name) return {static_cast<uint16_t>(i)};
    const uint16_t idx = allocSlot(g.uniforms);
    if (idx == kInvalidHandle) return {};
    changed();
    g.uniforms[idx] = Uniform{true, name, type, num};
    return {idx};
}

void destroy(UniformHandle h)
{
    changed();
    if (Uniform* u = slot(g.uniforms, h.idx)) u->live = false;
}

// Compiles GLSL whose first line, VSH or FSH, names the stage. mem is copied and released at once,
// so later failures need not deal with it. Compile errors are logged and give an invalid handle.
ShaderHandle createShader(const Memory* mem)
{
    ShaderHandle h;
    if (!g.up || !mem || mem->size < 4) {
        release(mem);
        return h;
    }
    std::string text(reinterpret_cast<const char*>(mem->data), mem->size);
    release(mem);
    // Loaders append a zero byte.
    while (!text.empty() && text.back() == '\0') text.pop_back();
    GLenum stage;
    if (text.compare(0, 4, "VSH\n") == 0)
        stage = GL_VERTEX_SHADER;
    else if (text.compare(0, 4, "FSH\n") == 0)
        stage = GL_FRAGMENT_SHADER;
    else {
        Brush2::BrushLog::e(kTag, "createShader: no stage line");
        return h;
    }
    // The stage line is cut off because #version has to come first in GLSL source.
    const std::string source = text.substr(4);
    const GLuint id = glCreateShader(stage);
    const char* src = source.c_str();
    glShaderSource(id, 1, &src, nullptr);
    glCompileShader(id);
    GLint ok = 0;
    glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(id, sizeof(log) - 1, nullptr, log);
        Brush2::BrushLog::e(kTag, "createShader: %s", log);
        glDeleteShader(id);
        return h;
    }
    h.idx = allocSlot(g.shaders);
    if (h.idx == kInvalidHandle) {
        glDeleteShader(id);
        return h;
    }
    g.shaders[h.idx] = Shader{true, id, stage};
    return h;
}

void setName(ShaderHandle h, const char* name)
{
    if (Shader* s = slot(g.shaders, h.idx); s && name)
        glObjectLabel(GL_SHADER, s->id, static_cast<GLsizei>(std::min<size_t>(std::strlen(name), 255)), name);
}

void destroy(ShaderHandle h)
{
    if (Shader* s = slot(g.shaders, h.idx)) {
        glDeleteShader(s->id);
        s->live = false;
    }
}

// Links the shaders; a vertex shader is required, while a missing fragment shader is left out.
// With destroyShaders both handles are destroyed on the failure paths as well, so the caller gives
// them up in any case.
ProgramHandle createProgram(ShaderHandle vsh, ShaderHandle fsh, bool destroyShaders)
{
    changed();
    ProgramHandle h;
    Shader* vs = slot(g.shaders, vsh.idx);
    Shader* fs = slot(g.shaders, fsh.idx);
    if (!g.up || !vs) {
        if (destroyShaders) {
            destroy(vsh);
            destroy(fsh);
        }
        return h;
    }
    const GLuint id = glCreateProgram();
    glAttachShader(id, vs->id);
    if (fs) glAttachShader(id, fs->id);
    static const char* kNames[] = {"a_position", "a_texcoord0", "a_color0", "a_texcoord1", "a_normal"};
    // Must happen before linking to take effect. It makes each attribute's location equal its
    // Attrib value, so the names have to stand in the order of that enum and match
    // bindVertexLayout.
    for (GLuint a = 0; a < static_cast<GLuint>(Attrib::Count); ++a) glBindAttribLocation(id, a, kNames[a]);
    glLinkProgram(id);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    // GL keeps an attached shader until its program is deleted, so the handles can go right after
    // linking.
    if (destroyShaders) {
        destroy(vsh);
        destroy(fsh);
    }
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(id, sizeof(log) - 1, nullptr, log);
        Brush2::BrushLog::e(kTag, "createProgram: %s", log);
        glDeleteProgram(id);
        return h;
    }
    h.idx = allocSlot(g.programs);
    if (h.idx == kInvalidHandle) {
        glDeleteProgram(id);
        return h;
    }
    g.programs[h.idx] = Program{true, id, vsh, fsh, destroyShaders, {}};
    return h;
}

void destroy(ProgramHandle h)
{
    changed();
    if (Program* p = slot(g.programs, h.idx)) {
        glDeleteProgram(p->id);
        p->live = false;
    }
}

void setViewRect(uint16_t id, uint16_t x, uint16_t y, uint16_t width, uint16_t height)
{
    if (id >= kMaxViews) return;
    auto& r = g.views[id].rect;
    r[0] = x, r[1] = y, r[2] = width, r[3] = height;
}

void setViewScissor(uint16_t id, uint16_t x, uint16_t y, uint16_t width, uint16_t height)
{
    if (id >= kMaxViews) return;
    auto& r = g.views[id].scissor;
    r[0] = x, r[1] = y, r[2] = width, r[3] = height;
}

void setViewClear(uint16_t id, uint16_t flags, uint32_t rgba, float depth, uint8_t stencil)
{
    if (id >= kMaxViews) return;
    ViewState& v = g.views[id];
    // Applied once per frame, before the view's first draw and from that draw's snapshot. A view
    // that should be cleared without drawing needs a touch.
    v.clearFlags = flags;
    v.clearRgba = rgba;
    v.clearDepth = depth;
    v.clearStencil = stencil;
}

void setViewFrameBuffer(uint16_t id, FrameBufferHandle fb)
{
    if (id < kMaxViews) g.views[id].fb = fb;
}

void setViewTransform(uint16_t id, const float* view, const float* proj)
{
    if (id >= kMaxViews) return;
    ViewState& v = g.views[id];
    // A null matrix is remembered as absent and acts as identity.
    v.hasView = view != nullptr;
    v.hasProj = proj != nullptr;
    if (view) std::memcpy(v.view, view, sizeof(v.view));
    if (proj) std::memcpy(v.proj, proj, sizeof(v.proj));
}

void setViewMode(uint16_t, ViewMode)
{
    // Every view runs its draws in submission order.
}

void resetView(uint16_t id)
{
    if (id < kMaxViews) g.views[id] = ViewState();
}

void setState(uint64_t state, uint32_t)
{
    g.pending.state = state;
}

void setTransform(const float* mtx)
{
    if (!mtx) return;
    // Copied at once, so the caller may reuse its array; without a call the model matrix is
    // identity.
    std::memcpy(g.pending.model, mtx, sizeof(g.pending.model));
    g.pending.hasModel = true;
}

void setScissor(uint16_t x, uint16_t y, uint16_t width, uint16_t height)
{
    auto& s = g.pending.scissor;
    s[0] = x, s[1] = y, s[2] = width, s[3] = height;
    // An empty rectangle removes the draw's scissor, and the view's applies again.
    g.pending.hasScissor = width && height;
}

void setTexture(uint8_t stage, UniformHandle sampler, TextureHandle texture, uint32_t)
{
    if (stage >= 8) return;
    g.pending.textures[stage] = {sampler, texture};
    // Stages below the highest one set but left out themselves keep invalid handles and are bound
    // to no texture.
    g.pending.numTextures = std::max<uint8_t>(g.pending.numTextures, static_cast<uint8_t>(stage + 1));
}

void setUniform(UniformHandle h, const void* value, uint16_t num)
{
    const Uniform* u = slot(g.uniforms, h.idx);
    // Samplers are not set by value; setTexture ties them to a stage.
    if (!u || !value || u->type == UniformType::Sampler) return;
    const size_t floats = static_cast<size_t>(num) * (u->type == UniformType::Mat4 ? 16 : 4);
    const auto* f = static_cast<const float*>(value);
    // Copies num vectors of 4 floats, or num matrices of 16, so value must hold that many: two
    // matrices are 32 floats.
    g.pending.uniforms.emplace_back(h.idx, std::vector<float>(f, f + floats));
}

void setVertexBuffer(uint8_t, VertexBufferHandle h, uint32_t start, uint32_t num)
{
    g.pending.vbKind = BufKind::Static;
    g.pending.vb = h.idx;
    g.pending.vbStart = start;
    g.pending.vbNum = num;
}

void setVertexBuffer(uint8_t, DynamicVertexBufferHandle h, uint32_t start, uint32_t num)
{
    g.pending.vbKind = BufKind::Dynamic;
    g.pending.vb = h.idx;
    g.pending.vbStart = start;
    g.pending.vbNum = num;
}

void setVertexBuffer(uint8_t, const TransientVertexBuffer* tvb, uint32_t start, uint32_t num)
{
    if (!tvb) return;
    g.pending.vbKind = BufKind::Transient;
    g.pending.tvbLayout = tvb->layout;
    // Recorded as an offset into this frame's vertex data, so the buffer must have been allocated
    // since the last frame().
    g.pending.tvbOffset = static_cast<uint32_t>(tvb->data - g.transientVertices.data());
    g.pending.vbStart = start;
    g.pending.vbNum = std::min(num, tvb->size / std::max<uint32_t>(tvb->stride, 1) - std::min(start, tvb->size));
}

void setIndexBuffer(IndexBufferHandle h, uint32_t first, uint32_t num)
{
    g.pending.ibKind = BufKind::Static;
    g.pending.ib = h.idx;
    g.pending.ibFirst = first;
    g.pending.ibNum = num;
}

void setIndexBuffer(const TransientIndexBuffer* tib, uint32_t first, uint32_t num)
{
    if (!tib) return;
    const uint32_t size = tib->index32 ? 4 : 2;
    g.pending.ibKind = BufKind::Transient;
    g.pending.tibIndex32 = tib->index32;
    g.pending.tibOffset = static_cast<uint32_t>(tib->data - g.transientIndices.data());
    g.pending.ibFirst = first;
    // Limited to what the allocation holds from first on: 12 bytes of 16-bit indices with first 4
    // leave at most 2.
    g.pending.ibNum = std::min(num, tib->size / size - std::min(first, tib->size / size));
}

void touch(uint16_t id)
{
    // Records an entry with no geometry so that the view is bound and cleared even when nothing is
    // drawn in it.
    submitPending(id, {}, true);
}

void submit(uint16_t id, ProgramHandle program, uint32_t)
{
    submitPending(id, program, false);
}

void discard()
{
    g.pending = Draw();
}

// Runs or reuses the recorded draws, queues read backs, presents, and returns the new frame
// number. After a fault it only drops the draws and returns the old number, so read backs waiting
// for a later frame stay pending.
uint32_t frame(int, int, int, int, bool)
{
    if (!g.up || g.fault != Fault::NoFault) {
        g.draws.clear();
        g.pending = Draw();
        return g.frameNumber;
    }
    const auto now = std::chrono::steady_clock::now();
    if (g.nextFrameTime >= 0) {
        // Milliseconds to nanoseconds, matching cpuTimerFreq: 16.5 becomes 16,500,000.
        g.stats.cpuTimeFrame = static_cast<int64_t>(g.nextFrameTime * 1e6);
        g.nextFrameTime = -1;
    } else if (g.haveLastFrame) {
        g.stats.cpuTimeFrame = std::chrono::duration_cast<std::chrono::nanoseconds>(now - g.lastFrameStart).count();
    }
    g.lastFrameStart = now;
    g.haveLastFrame = true;
    g.stats.cpuTimerFreq = 1000000000;
    g.stats.numDraw = 0;

    // Views run in ascending id. The sort has to be stable, since draws within a view must keep
    // their submission order for blending to come out right.
    std::stable_sort(g.draws.begin(), g.draws.end(), [](const Draw& a, const Draw& b) { return a.view < b.view; });
    g.thisFrame.clear();
    for (const Draw& d : g.draws) encode(g.thisFrame, d);
    // The same draws of the same resources as the frame before, which did not build on what
    // its targets held: they still hold its picture, so it is presented again as it stands.
    EGLint size[2] = {0, 0};
    if (g.surface != EGL_NO_SURFACE) {
        // A window resized under the surface has lost its picture.
        eglQuerySurface(g.display, g.surface, EGL_WIDTH, &size[0]);
        eglQuerySurface(g.display, g.surface, EGL_HEIGHT, &size[1]);
    }
    const bool repeated = !g.mustRedraw && g.lastReusable && g.content == g.lastContent &&
                          size[0] == g.surfaceSize[0] && size[1] == g.surfaceSize[1] && g.thisFrame == g.lastFrame;
    // With a window surface whose back buffer is undefined after a swap, a repeated frame still
    // has to be drawn; it then counts as repeated but not as reused.
    const bool unchanged = repeated && (g.surface == EGL_NO_SURFACE || g.preserved);
    if (repeated) ++g.stats.framesRepeated;
    if (unchanged) {
        ++g.stats.framesReused;
    } else {
        if (!g.transientVertices.empty()) {
            glBindBuffer(GL_ARRAY_BUFFER, g.transientVbo);
            // The whole frame's transient data goes up in one piece before the first draw, and the
            // recorded offsets refer to it.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.transientVertices.size()),
                         g.transientVertices.data(), GL_STREAM_DRAW);
        }
        if (!g.transientIndices.empty()) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.transientIbo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.transientIndices.size()),
                         g.transientIndices.data(), GL_STREAM_DRAW);
        }
        int lastView = -1;
        uint32_t views = 0;
        uint64_t unflushed = 0;
        for (const Draw& d : g.draws) {
            const bool first = d.view != lastView;
            if (first) ++views;
            unflushed += execute(d, first);
            lastView = d.view;
            // A software rasterizer bins a frame's triangles until the next flush and keeps that
            // memory afterwards: a page of 10 000 strokes drawn at once held 3 kB a stroke.
            if (unflushed >= kFlushIndices) {
                submitted();
                unflushed = 0;
            }
        }
        g.stats.numViewsUsed = views;
        // Judged now for the next frame's comparison, while the draws and the frame buffers they
        // name are still there.
        g.lastReusable = reusable(g.draws);
        // The swap keeps both allocations, so encoding a frame of similar size does not allocate
        // again.
        g.lastFrame.swap(g.thisFrame);
        g.lastContent = g.content;
        g.surfaceSize[0] = size[0];
        g.surfaceSize[1] = size[1];
        g.mustRedraw = false;
    }
    g.draws.clear();
    g.pending = Draw();
    g.sequence = 0;
    // Clearing keeps the reserved capacity, which the transient allocators depend on, but ends the
    // life of the blocks they gave out.
    g.transientVertices.clear();
    g.transientIndices.clear();
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Before the swap, because the back buffer's content may be undefined after it.
    issueReadBacks();
    submitted();
    bool swapped = true;
    if (g.surface != EGL_NO_SURFACE) swapped = eglSwapBuffers(g.display, g.surface) == EGL_TRUE;
    checkPresented(swapped);
    ++g.frameNumber;
    // Runs after the number has advanced, so a read back promised for the frame just presented is
    // delivered before this call returns.
    finishReadBacks(false);
    checkError("frame");
    return g.frameNumber;
}

// Draws small samples of coming draws into a throwaway target, so that a driver builds its shader
// variants before the first real frame needs them. Returns how many were drawn; a list longer than
// kMaxWarmDraws is refused as a whole.
uint32_t warmUp(const WarmDraw* draws, uint32_t count, uint16_t width, uint16_t height)
{
    if (!g.up || g.fault != Fault::NoFault || !draws || count == 0 || count > kMaxWarmDraws) return 0;
    // The sizes are kept within 1 to 8 pixels, as the state matters here and not the picture.
    width = std::clamp<uint16_t>(width, 1, 8);
    height = std::clamp<uint16_t>(height, 1, 8);
    // A target as createFrameBuffer makes one, and stand-ins for the textures sampled, made of
    // raw GL objects: no handle, no resource change that would make the next frame a new one.
    GLuint color = 0, depth = 0, fbo = 0;
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    applySampler(GL_TEXTURE_2D, SAMPLER_U_CLAMP | SAMPLER_V_CLAMP | TEXTURE_RT);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    std::vector<GLuint> standIns;
    auto standIn = [&](const WarmTexture& t) -> GLuint {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        const GlFormat f = glFormat(t.format);
        glTexImage2D(GL_TEXTURE_2D, 0, f.internal, std::clamp<uint16_t>(t.width, 1, 8),
                     std::clamp<uint16_t>(t.height, 1, 8), 0, f.format, f.type, nullptr);
        applySampler(GL_TEXTURE_2D, t.flags);
        standIns.push_back(id);
        return id;
    };
    // Four vertices of the layout over the target, texture coordinates at -2 (untextured), and
    // a quad's six indices for draws that bring no index buffer of the kit's.
    std::vector<uint8_t> vertices;
    GLuint vbo = 0, ibo = 0;
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    static const uint16_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    uint32_t drawn = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const WarmDraw& d = draws[i];
        const Program* program = slot(g.programs, d.program.idx);
        const uint16_t stride = d.layout.getStride();
        // Such entries are skipped and not counted; the others still run.
        if (!program || stride == 0 || d.numTextures > 2) continue;
        vertices.assign(static_cast<size_t>(stride) * 4, 0);
        // With the identity matrix set below, these corners span clip space, so the quad covers
        // the whole target and fragments are really shaded.
        static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int v = 0; v < 4; ++v) {
            uint8_t* at = vertices.data() + static_cast<size_t>(v) * stride;
            if (d.layout.has(Attrib::Position) && d.layout.type(Attrib::Position) == AttribType::Float)
                std::memcpy(at + d.layout.offset(Attrib::Position), kCorners[v], sizeof(kCorners[v]));
            const float untextured[2] = {-2, -2};
            if (d.layout.has(Attrib::TexCoord0) && d.layout.type(Attrib::TexCoord0) == AttribType::Float)
                std::memcpy(at + d.layout.offset(Attrib::TexCoord0), untextured, sizeof(untextured));
        }
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size()), vertices.data(),
                     GL_STREAM_DRAW);
        bindVertexLayout(d.layout, 0);
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        applyState(d.state);
        glUseProgram(program->id);
        float identityMatrix[16];
        identity(identityMatrix);
        if (GLint l = glGetUniformLocation(program->id, "u_modelViewProj"); l >= 0)
            glUniformMatrix4fv(l, 1, GL_FALSE, identityMatrix);
        for (uint8_t stage = 0; stage < d.numTextures; ++stage) {
            const WarmTexture& t = d.textures[stage];
            const Uniform* u = slot(g.uniforms, t.sampler.idx);
            bindStage(program->id, stage, GL_TEXTURE_2D, standIn(t), u ? u->name.c_str() : nullptr);
        }
        unbindStagesFrom(d.numTextures);
        // The draws' own index buffer when given (its first quad), as they read it.
        const Buffer* ib = slot(g.buffers, d.indices.idx);
        const bool own =
            !ib || ib->target != GL_ELEMENT_ARRAY_BUFFER || ib->size < 6 * (ib->index32 ? 4u : 2u);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, own ? ibo : ib->id);
        const uint64_t pt = d.state & STATE_PT_MASK;
        glDrawElements(pt == STATE_PT_TRISTRIP ? GL_TRIANGLE_STRIP : GL_TRIANGLES, 6,
                       !own && ib->index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
        ++drawn;
    }
    // The frame's draws set all of this again; what they do not set is left as a frame leaves it.
    unbindStagesFrom(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    if (!standIns.empty()) glDeleteTextures(static_cast<GLsizei>(standIns.size()), standIns.data());
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &color);
    // Flushes the work and counts it against the submissions in flight, like part of a frame.
    submitted();
    checkError("warmUp");
    return drawn;
}

uint32_t getFrameNumber()
{
    return g.frameNumber;
}

// Asks for a rectangle of a target as RGBA bytes, lowest row first. Returns the frame number at
// which dst will be filled, or 0 if the rectangle is empty or leaves the target.
uint32_t requestPickColor(FrameBufferHandle fb, int x, int y, int width, int height, void* dst)
{
    if (width <= 0 || height <= 0 || !dst || x < 0 || y < 0) {
        Brush2::BrushLog::e(kTag, "rkit requestPickColor param error(%d,%d,%d,%d)", x, y, width, height);
        return 0;
    }
    const Target t = targetOf(fb);
    if (x + width > t.width || y + height > t.height) {
        Brush2::BrushLog::e(kTag, "rkit requestPickColor param error(%d,%d,%d,%d)", x, y, width, height);
        return 0;
    }
    ReadBack r;
    r.fb = fb;
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
    r.dst = dst;
    r.bytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4;
    // Requested at frame number 10, the copy is issued by the call that returns 11 and delivered
    // by the one that returns 12, which gives the GPU a frame to finish.
    r.frame = g.frameNumber + 2;
    g.readBacks.push_back(r);
    return r.frame;
}

uint32_t requestScreenShot(FrameBufferHandle fb, int x, int y, int width, int height, void* dst)
{
    return requestPickColor(fb, x, y, width, height, dst);
}

// True while a request on this frame buffer has not been issued. Until then the target must be
// kept, since a destroyed handle would resolve to the back buffer; afterwards the pixels are on
// their way to their own buffer.
bool readBackPending(FrameBufferHandle fb)
{
    for (const ReadBack& r : g.readBacks)
        if (!r.issued && r.fb.idx == fb.idx) return true;
    return false;
}

// To be called before freeing memory that read backs may point into. The range excludes end. The
// requests stay queued so that finishReadBacks can free their GL objects, but nothing is copied.
void cancelReadBacks(const void* begin, const void* end)
{
    for (ReadBack& r : g.readBacks)
        if (r.dst >= begin && r.dst < end) r.dst = nullptr;
}

}  // namespace rkit
