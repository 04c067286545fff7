#pragma once
// The effect file format of ours, after preprocessing:
//
//   [shared] type name[N] [: SEMANTIC] [< type name = value; ... >] [= default];
//   glsl { code every stage of every pass sees }
//   technique name [< annotations >] {
//       pass name [< annotations >] {
//           CullMode = None; ZEnable = true; ...
//           vertex { GLSL 330 with main() }
//           fragment { GLSL 330 with main() }
//       }
//   }
//
// Types: bool, int, int2..int4, float, float2..float4, float3x3, float4x3,
// float4x4, string, texture (2D), texture2D, textureCUBE, texture3D.
// Parameters become uniforms of the same name; matrices are row-major, so a
// row vector v times a float4x4 M is written `M * v` in GLSL. Vertex inputs
// named POSITION, NORMAL, COLOR0, COLOR1, TANGENT, BINORMAL, BLENDWEIGHT,
// BLENDINDICES and TEXCOORD0..7 are fed by the vertex declaration. Top-level
// lines beginning with '#' (function-like macros, #extension) go to every
// stage. Comments are // and /* */.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gpu {

enum class EffectParamClass : uint8_t { Bool, Int, Float, String, Texture2D, TextureCube, Texture3D };

struct EffectAnnotation {
    std::string type; // string, int, float or bool
    std::string name;
    std::string value; // the text of the value (strings without quotes)
};

struct EffectParameterDesc {
    std::string name;
    std::string semantic;
    EffectParamClass cls = EffectParamClass::Float;
    uint8_t rows = 1;        // 4 for float4x3 and float4x4
    uint8_t columns = 1;     // 2..4 for vectors, 3 or 4 for matrices
    uint32_t arraySize = 0;  // 0: not an array
    bool shared = false;     // lives in the effect pool
    std::vector<float> floats;  // defaults of float parameters, row-major
    std::vector<int32_t> ints;  // defaults of bool and int parameters
    std::string text;           // default of a string parameter
    std::vector<EffectAnnotation> annotations;
    int line = 0;

    uint32_t ElementCount() const { return arraySize ? arraySize : 1; }
    uint32_t ComponentCount() const { return uint32_t(rows) * columns * ElementCount(); }
    bool IsTexture() const
    {
        return cls == EffectParamClass::Texture2D || cls == EffectParamClass::TextureCube ||
               cls == EffectParamClass::Texture3D;
    }
    // The GLSL declaration type ("vec4", "mat4x3", "sampler2D", ...).
    std::string GlslType() const;
};

struct EffectStateDesc {
    std::string name;
    std::string value;
    int line = 0;
};

struct EffectPassDesc {
    std::string name;
    std::vector<EffectAnnotation> annotations;
    std::vector<EffectStateDesc> states;
    std::string vertexCode;
    std::string fragmentCode;
    int vertexLine = 0;
    int fragmentLine = 0;
};

struct EffectTechniqueDesc {
    std::string name;
    std::vector<EffectAnnotation> annotations;
    std::vector<EffectPassDesc> passes;
};

struct EffectDesc {
    std::vector<EffectParameterDesc> parameters;
    std::string sharedCode; // glsl blocks and top-level '#' lines, with #line markers
    std::vector<EffectTechniqueDesc> techniques;
};

class EffectSource {
public:
    static constexpr uint32_t kMaxArraySize = 4096;

    // Parses preprocessed text. False with "(line): reason" on a syntax error.
    static bool Parse(std::string_view text, EffectDesc& desc, std::string* pError);
};

} // namespace gpu
