#pragma once

#include <string>

#include "graphics/rkit/rkit.h"

namespace asset {

// The back end's shader folder under the resource root, written with backslashes where the
// resource paths are ("shaders\glsl\").
const char* shaderFolder(rkit::RendererType type);
std::string shaderPath(rkit::RendererType type, const char* name);
rkit::ShaderHandle loadShader(const char* name);
// A null fragment name makes a vertex-only program.
rkit::ProgramHandle loadProgram(const char* vertexName, const char* fragmentName);

}  // namespace asset
