#pragma once

// The text programs, built into the library: GLSL 330 for the kit. The atlas is a cube map whose
// texels hold four gray layers (one per channel); t selects the channel.
namespace gfx::text_shaders {

inline constexpr const char* kVertex = R"(VSH
#version 330 core
uniform mat4 u_modelViewProj;
in vec2 a_position;
in vec4 a_texcoord0;
in vec4 a_color0;
out vec4 v_texcoord0;
out vec4 v_color0;
void main()
{
    v_texcoord0 = a_texcoord0;
    v_color0 = a_color0;
    gl_Position = u_modelViewProj * vec4(a_position, 0.0, 1.0);
}
)";

// Channel index = int(t * 4 + 0.5) of the sample ordered (b, g, r, a): channel 0 is the texel's
// first byte.
#define ZUV_TEXT_CHANNEL                                                    \
    "float channel(vec4 texel, float t)\n"                                  \
    "{\n"                                                                   \
    "    int i = int(t * 4.0 + 0.5);\n"                                     \
    "    vec4 bgra = texel.bgra;\n"                                         \
    "    return i == 0 ? bgra.x : i == 1 ? bgra.y : i == 2 ? bgra.z : bgra.w;\n" \
    "}\n"

inline constexpr const char* kBasic = "FSH\n#version 330 core\n"
                                      "uniform samplerCube s_texColor;\n"
                                      "in vec4 v_texcoord0;\nin vec4 v_color0;\nout vec4 fragColor;\n" ZUV_TEXT_CHANNEL
                                      "void main()\n{\n"
                                      "    float a = channel(texture(s_texColor, v_texcoord0.xyz), v_texcoord0.w);\n"
                                      "    fragColor = vec4(v_color0.rgb, v_color0.a * a);\n"
                                      "}\n";

inline constexpr const char* kDistance = "FSH\n#version 330 core\n"
                                         "uniform samplerCube s_texColor;\n"
                                         "in vec4 v_texcoord0;\nin vec4 v_color0;\nout vec4 fragColor;\n" ZUV_TEXT_CHANNEL
                                         "void main()\n{\n"
                                         "    float d = channel(texture(s_texColor, v_texcoord0.xyz), v_texcoord0.w);\n"
                                         "    vec3 dx = dFdx(v_texcoord0.xyz);\n"
                                         "    vec3 dy = dFdy(v_texcoord0.xyz);\n"
                                         "    float s = 8.0 * (length(dx) + length(dy));\n"
                                         "    float a = smoothstep(0.5 - s, 0.5 + s, d);\n"
                                         "    fragColor = vec4(v_color0.rgb, v_color0.a * a);\n"
                                         "}\n";

#undef ZUV_TEXT_CHANNEL

}  // namespace gfx::text_shaders
