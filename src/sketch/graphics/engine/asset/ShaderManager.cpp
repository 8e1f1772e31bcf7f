/*
 * Turns shader names into file paths for the active renderer, loads the files and creates shaders
 * and programs from them. A program load goes through the shader load for each stage, and a file
 * that fails to load is logged and yields an empty handle.
 */
#include "graphics/engine/asset/ShaderManager.h"

#include "graphics/engine/asset/AssetFiles.h"
#include "icore/BrushLog.h"

namespace asset {

const char* shaderFolder(rkit::RendererType type)
{
    switch (type) {
    case rkit::RendererType::OpenGL: return "shaders\\glsl\\";
    case rkit::RendererType::OpenGLES: return "shaders/essl/";
    case rkit::RendererType::Noop: return "shaders\\dx9\\";
    }
    return "???";
}

// For OpenGLES the name "fill" gives "shaders/essl/fill.bin".
std::string shaderPath(rkit::RendererType type, const char* name)
{
    return std::string(shaderFolder(type)) + name + ".bin";
}

rkit::ShaderHandle loadShader(const char* name)
{
    const std::string path = shaderPath(rkit::getRendererType(), name);
    const rkit::Memory* mem = loadMem(path);
    if (!mem) {
        Brush2::BrushLog::e("shader_manager", "loadShader fail:%s", path.c_str());
        return {};
    }
    const rkit::ShaderHandle handle = rkit::createShader(mem);
    rkit::setName(handle, name);
    return handle;
}

rkit::ProgramHandle loadProgram(const char* vertexName, const char* fragmentName)
{
    const rkit::ShaderHandle vsh = loadShader(vertexName);
    // loadShader appends the name to a std::string, which cannot take a null pointer, so a null
    // name becomes an empty handle here.
    const rkit::ShaderHandle fsh = fragmentName ? loadShader(fragmentName) : rkit::ShaderHandle{};
    return rkit::createProgram(vsh, fsh, true);
}

}  // namespace asset
