/*
 * Turns a parsed effect description into linked GL programs, one per pass, and puts a pass's
 * render states, program and parameter values in place for the caller's draws. Building gives each
 * parameter a value, its own or one from a shared pool, then compiles the passes; a link failure
 * disables just its technique, while a compile error fails the whole effect. Callers pick a
 * technique, then go through Begin, BeginPass, the draws, EndPass and End, with CommitChanges
 * after values change inside a pass. Values carry version numbers and each program remembers the
 * versions it last received, so setters touch no GL state and uploads skip what has not changed.
 */
#include "platform/gpu/Effect.h"

#include "platform/gpu/Device.h"
#include "platform/gpu/EffectPool.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/VertexDeclaration.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace gpu {
namespace {

// A word of the effect files and the number it stands for, mostly a GL enum that Apply can hand
// straight to GL.
struct NamedValue {
    const char* name;
    uint32_t value;
};

// These are not GL enums, because "none" means switching culling off rather than choosing a face;
// Apply tells the three apart.
constexpr NamedValue kCull[] = {{"none", 1}, {"cw", 2}, {"ccw", 3}};
constexpr NamedValue kCompareNames[] = {{"never", GL_NEVER}, {"less", GL_LESS}, {"equal", GL_EQUAL},
                                   {"lessequal", GL_LEQUAL}, {"greater", GL_GREATER}, {"notequal", GL_NOTEQUAL},
                                   {"greaterequal", GL_GEQUAL}, {"always", GL_ALWAYS}};
constexpr NamedValue kBlend[] = {
    {"zero", GL_ZERO}, {"one", GL_ONE}, {"srccolor", GL_SRC_COLOR}, {"invsrccolor", GL_ONE_MINUS_SRC_COLOR},
    {"srcalpha", GL_SRC_ALPHA}, {"invsrcalpha", GL_ONE_MINUS_SRC_ALPHA}, {"destalpha", GL_DST_ALPHA},
    {"invdestalpha", GL_ONE_MINUS_DST_ALPHA}, {"destcolor", GL_DST_COLOR}, {"invdestcolor", GL_ONE_MINUS_DST_COLOR}};
constexpr NamedValue kBlendOp[] = {{"add", GL_FUNC_ADD}, {"subtract", GL_FUNC_SUBTRACT},
                                   {"revsubtract", GL_FUNC_REVERSE_SUBTRACT}, {"min", GL_MIN}, {"max", GL_MAX}};
constexpr NamedValue kBool[] = {{"true", 1}, {"false", 0}, {"1", 1}, {"0", 0}};
constexpr NamedValue kStencilOp[] = {{"keep", GL_KEEP}, {"zero", GL_ZERO}, {"replace", GL_REPLACE},
                                     {"incrsat", GL_INCR}, {"decrsat", GL_DECR}, {"invert", GL_INVERT},
                                     {"incr", GL_INCR_WRAP}, {"decr", GL_DECR_WRAP}};

// Whole numbers as the effect files write them: decimal or 0x hexadecimal.
bool ParseNumber(const std::string& text, uint32_t& value)
{
    // Base 0 lets the prefix choose the notation, so "255" and "0xFF" both give 255. Parsing in a
    // wider type makes 0x100000000 show up as too large instead of being cut to 0.
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || text[0] == '-' || v > 0xFFFFFFFFull)
        return false;
    value = uint32_t(v);
    return true;
}

// Ignores case and leaves the value untouched when no word matches, so a default already in it
// survives.
template <size_t N>
bool Lookup(const NamedValue (&table)[N], const std::string& text, uint32_t& value)
{
    for (const NamedValue& v : table)
        if (strcasecmp(v.name, text.c_str()) == 0) {
            value = v.value;
            return true;
        }
    return false;
}

// One bit per state or group of states a pass can name. Stencil function, reference and read mask
// share a bit because a single GL call sets them together, and so do the three stencil operations.
enum StateBit : uint32_t {
    S_CULL = 1, S_ZENABLE = 2, S_ZWRITE = 4, S_ZFUNC = 8, S_BLEND = 16, S_SRCBLEND = 32, S_DESTBLEND = 64,
    S_BLENDOP = 128, S_COLORWRITE = 256, S_SCISSOR = 512, S_STENCIL = 1024, S_STENCILFUNC = 2048,
    S_STENCILWRITEMASK = 4096, S_STENCILOP = 8192,
};

// Vertex inputs a shader may declare by these names. A trailing digit is the usage index;
// CompilePass binds the TEXCOORD names in a loop of its own.
constexpr const char* kAttributeNames[] = {"POSITION", "NORMAL", "COLOR0", "COLOR1", "TANGENT", "BINORMAL",
                                           "BLENDWEIGHT", "BLENDINDICES"};

// Returns the shader, which the caller must delete, or 0 after putting the compiler's log,
// prefixed with the stage, into pError.
GLuint CompileStage(GLenum kind, const std::string& source, std::string* pError)
{
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length may be 0, so at least one byte is kept for the terminator. The
        // resize below then cuts the string at that terminator.
        std::string log(size_t(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
        log.resize(std::strlen(log.c_str()));
        if (pError)
            *pError = (kind == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A pass's "StreamOut" names the vertex outputs it captures, separated by
// ';' or blanks. gl_Position is captured as the device draws it (flipped),
// so effects capture outputs of their own.
std::vector<std::string> StreamOutVaryings(const std::string& text)
{
    std::vector<std::string> names;
    std::string name;
    // The added ';' ends the last name too: "a; b" yields "a" at the first ';' and "b" at the
    // added one. Runs of separators give no empty names, as an empty name is not stored.
    for (const char c : text + ";") {
        if (c == ';' || c == ' ' || c == '\t' || c == ',') {
            if (!name.empty())
                names.push_back(std::move(name));
            // A moved-from string has unspecified contents, so it is emptied explicitly before the
            // next name is gathered.
            name.clear();
        } else {
            name += c;
        }
    }
    return names;
}

// Asks the program for the types it really captures, so it must be linked already. With
// interleaved capture the sum is the size of one vertex: a vec4 and a vec3 give 16 + 12 = 28
// bytes.
uint32_t CapturedBytesPerVertex(GLuint program, uint32_t count)
{
    uint32_t bytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
        GLsizei length = 0, size = 0;
        GLenum type = 0;
        char name[64];
        glGetTransformFeedbackVarying(program, i, sizeof(name), &length, &size, &type, name);
        // Scalars such as float and int fall through to the default case and keep this 1.
        uint32_t components = 1;
        switch (type) {
        case GL_FLOAT_VEC2: case GL_INT_VEC2: case GL_UNSIGNED_INT_VEC2: components = 2; break;
        case GL_FLOAT_VEC3: case GL_INT_VEC3: case GL_UNSIGNED_INT_VEC3: components = 3; break;
        case GL_FLOAT_VEC4: case GL_INT_VEC4: case GL_UNSIGNED_INT_VEC4: case GL_FLOAT_MAT2: components = 4; break;
        case GL_FLOAT_MAT3: components = 9; break;
        case GL_FLOAT_MAT4: components = 16; break;
        default: break;
        }
        // The size counts array elements, each component taking 4 bytes: a vec2[3] adds 3 * 2 * 4
        // = 24.
        bytes += uint32_t(size) * components * 4;
    }
    return bytes;
}

} // namespace

// The render states of one pass: Parse fills them while the effect is built, Apply sends them to
// GL when the pass begins, and Restore undoes the ones that would disturb other effects' draws.
struct Effect::PassStates {
    // StateBit flags of what the pass named. A field whose flag is missing holds a default that is
    // not sent, except where one GL call takes several fields.
    uint32_t set = 0;
    uint32_t cull = 3;
    uint32_t zEnable = 1, zWrite = 1, zFunc = GL_LEQUAL;
    uint32_t blend = 0, srcBlend = GL_ONE, destBlend = GL_ZERO, blendOp = GL_FUNC_ADD;
    uint32_t colorWrite = 0xF, scissor = 0;
    // A pass naming any of function, reference and read mask sets all three,
    // the ones it leaves out at these defaults; likewise the three operations.
    uint32_t stencil = 0, stencilFunc = GL_ALWAYS, stencilRef = 0, stencilMask = 0xFFFFFFFFu;
    uint32_t stencilWriteMask = 0xFFFFFFFFu, stencilFail = GL_KEEP, stencilZFail = GL_KEEP, stencilPass = GL_KEEP;

    // Takes one "name = value" line of a pass, ignoring case in both names and keywords. An
    // unknown name or a bad value returns false with the line number in the message, and Build
    // then gives up the whole effect.
    bool Parse(const EffectStateDesc& s, std::string* pError)
    {
        const std::string& n = s.name;
        uint32_t bit = 0;
        bool ok = false;
        auto is = [&n](const char* name) { return strcasecmp(n.c_str(), name) == 0; };
        if (is("CullMode"))
            bit = S_CULL, ok = Lookup(kCull, s.value, cull);
        else if (is("ZEnable"))
            bit = S_ZENABLE, ok = Lookup(kBool, s.value, zEnable);
        else if (is("ZWriteEnable"))
            bit = S_ZWRITE, ok = Lookup(kBool, s.value, zWrite);
        else if (is("ZFunc"))
            bit = S_ZFUNC, ok = Lookup(kCompareNames, s.value, zFunc);
        else if (is("AlphaBlendEnable"))
            bit = S_BLEND, ok = Lookup(kBool, s.value, blend);
        else if (is("SrcBlend"))
            bit = S_SRCBLEND, ok = Lookup(kBlend, s.value, srcBlend);
        else if (is("DestBlend"))
            bit = S_DESTBLEND, ok = Lookup(kBlend, s.value, destBlend);
        else if (is("BlendOp"))
            bit = S_BLENDOP, ok = Lookup(kBlendOp, s.value, blendOp);
        else if (is("ScissorTestEnable"))
            bit = S_SCISSOR, ok = Lookup(kBool, s.value, scissor);
        else if (is("ColorWriteEnable"))
            bit = S_COLORWRITE, ok = ParseNumber(s.value, colorWrite) && colorWrite <= 0xF;
        else if (is("StencilEnable"))
            bit = S_STENCIL, ok = Lookup(kBool, s.value, stencil);
        else if (is("StencilFunc"))
            bit = S_STENCILFUNC, ok = Lookup(kCompareNames, s.value, stencilFunc);
        else if (is("StencilRef"))
            bit = S_STENCILFUNC, ok = ParseNumber(s.value, stencilRef);
        else if (is("StencilMask"))
            bit = S_STENCILFUNC, ok = ParseNumber(s.value, stencilMask);
        else if (is("StencilWriteMask"))
            bit = S_STENCILWRITEMASK, ok = ParseNumber(s.value, stencilWriteMask);
        else if (is("StencilFail"))
            bit = S_STENCILOP, ok = Lookup(kStencilOp, s.value, stencilFail);
        else if (is("StencilZFail"))
            bit = S_STENCILOP, ok = Lookup(kStencilOp, s.value, stencilZFail);
        else if (is("StencilPass"))
            bit = S_STENCILOP, ok = Lookup(kStencilOp, s.value, stencilPass);
        else {
            if (pError)
                *pError = "(" + std::to_string(s.line) + "): unknown render state '" + n + "'";
            return false;
        }
        if (!ok && pError)
            *pError = "(" + std::to_string(s.line) + "): bad value '" + s.value + "' for " + n;
        set |= bit;
        return ok;
    }

    // Only the states the pass names change; the others keep their values.
    void Apply() const
    {
        if (set & S_CULL) {
            // Vertex programs flip y, which turns Direct3D's clockwise into GL's counter-clockwise.
            glFrontFace(GL_CCW);
            if (cull == 1)
                glDisable(GL_CULL_FACE);
            else {
                glEnable(GL_CULL_FACE);
                // Direct3D's counter-clockwise faces are clockwise after the flip, which makes
                // them GL's back faces: "ccw" (3) removes GL_BACK and "cw" (2) removes GL_FRONT.
                glCullFace(cull == 3 ? GL_BACK : GL_FRONT);
            }
        }
        if (set & S_ZENABLE)
            zEnable ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        if (set & S_ZWRITE)
            glDepthMask(zWrite ? GL_TRUE : GL_FALSE);
        if (set & S_ZFUNC)
            glDepthFunc(zFunc);
        if (set & S_BLEND)
            blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        // One call takes both factors, so naming either sends both. A pass with just SrcBlend =
        // srcalpha blends with GL_SRC_ALPHA and the default GL_ZERO.
        if (set & (S_SRCBLEND | S_DESTBLEND))
            glBlendFunc(srcBlend, destBlend);
        if (set & S_BLENDOP)
            glBlendEquation(blendOp);
        // Bits 0 to 3 are red, green, blue and alpha: a mask of 7 writes the colour and leaves
        // alpha alone.
        if (set & S_COLORWRITE)
            glColorMask(colorWrite & 1, (colorWrite >> 1) & 1, (colorWrite >> 2) & 1, (colorWrite >> 3) & 1);
        if (set & S_SCISSOR)
            scissor ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
        if (set & S_STENCIL)
            stencil ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST);
        if (set & S_STENCILFUNC)
            glStencilFunc(stencilFunc, GLint(stencilRef), stencilMask);
        if (set & S_STENCILWRITEMASK)
            glStencilMask(stencilWriteMask);
        if (set & S_STENCILOP)
            glStencilOp(stencilFail, stencilZFail, stencilPass);
    }

    // A pass that tests or writes the stencil, masks colour or clips to the
    // scissor box ends that with itself: passes of other effects name none
    // of these states and must not inherit them (a pass that marks the
    // stencil without colour would leave every later draw invisible).
    void Restore() const
    {
        // A pass that names StencilEnable as false has nothing to undo here. The write mask goes
        // back to all ones because glClear obeys it as well, and a narrow mask would leave stencil
        // bits uncleared.
        if ((set & S_STENCIL) && stencil) {
            glDisable(GL_STENCIL_TEST);
            glStencilMask(0xFFFFFFFFu);
        }
        if ((set & S_COLORWRITE) && colorWrite != 0xF)
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if ((set & S_SCISSOR) && scissor)
            glDisable(GL_SCISSOR_TEST);
    }
};

// One linked pass. The per-parameter vectors run parallel to m_desc.parameters and m_values, so
// one index serves them all. They stay empty, and the name stays 0, when the pass did not link.
struct Effect::Program {
    GLuint name = 0;
    PassStates states;
    std::vector<std::string> captured; // varyings stream output writes, in order
    uint32_t captureStride = 0;        // their bytes per vertex
    std::vector<GLint> locations;     // per parameter, -1 when unused
    std::vector<int32_t> units;       // per parameter, the texture unit or -1
    std::vector<uint64_t> uploaded;   // per parameter, the version last uploaded
};

// Returns null when Build fails. The effect is already owned at that point, so its destructor
// deletes the programs that were linked before the failure.
std::unique_ptr<Effect> Effect::Create(const EffectDesc& desc, const std::shared_ptr<EffectPool>& pPool,
                                       Device& device, std::string* pError)
{
    std::unique_ptr<Effect> effect(new Effect(desc, device));
    if (!effect->Build(pPool, pError))
        return nullptr;
    return effect;
}

Effect::Effect(const EffectDesc& desc, Device& device) : m_desc(desc), m_device(device) {}

// Deleting programs needs the GL context current. Passes that failed to link have the name 0 and
// are passed over.
Effect::~Effect()
{
    for (auto& technique : m_programs)
        for (auto& program : technique)
            if (program && program->name)
                glDeleteProgram(program->name);
}

// Makes the parameter values first, then the programs, technique by technique. False means the
// effect is unusable; a technique that merely failed to link is recorded as invalid with its log,
// and the others go on.
bool Effect::Build(const std::shared_ptr<EffectPool>& pPool, std::string* pError)
{
    // The pool is held as long as the effect, since m_values keeps plain pointers to the values
    // acquired from it.
    m_pPool = pPool;
    for (const EffectParameterDesc& p : m_desc.parameters) {
        // Textures and strings have no bytes: a texture is kept as a pointer in its value, and a
        // string is read from the description. The rest take 4 bytes per component, so 16
        // components need 64.
        const size_t bytes = p.IsTexture() || p.cls == EffectParamClass::String ? 0 : size_t(p.ComponentCount()) * 4;
        EffectParameterValue* pValue = nullptr;
        bool bFresh = true;
        // Without a pool, a parameter marked shared simply gets a value of its own.
        if (p.shared && m_pPool) {
            pValue = m_pPool->Acquire(p.name, bytes, &bFresh);
            if (!pValue) {
                if (pError)
                    *pError = "(" + std::to_string(p.line) + "): shared parameter '" + p.name +
                              "' differs from the pool's";
                return false;
            }
        } else {
            m_ownValues.push_back(std::make_unique<EffectParameterValue>());
            pValue = m_ownValues.back().get();
            pValue->bytes.resize(bytes);
        }
        // The initial value is written only into a fresh value; otherwise an effect joining the
        // pool later would overwrite what has been set through it meanwhile.
        if (bFresh && bytes) {
            if (p.cls == EffectParamClass::Float && !p.floats.empty())
                std::memcpy(pValue->bytes.data(), p.floats.data(), p.floats.size() * 4);
            else if (!p.ints.empty())
                std::memcpy(pValue->bytes.data(), p.ints.data(), p.ints.size() * 4);
        }
        // Pushed once per parameter in the description's order, which is what makes a parameter's
        // index valid for both lists.
        m_values.push_back(pValue);
    }
    for (const EffectTechniqueDesc& t : m_desc.techniques) {
        m_programs.emplace_back();
        bool valid = true;
        std::string log;
        for (const EffectPassDesc& pass : t.passes) {
            auto program = std::make_unique<Program>();
            for (const EffectStateDesc& s : pass.states) {
                // Names captured outputs rather than a render state, so it is taken out before
                // Parse, which would reject it as unknown.
                if (strcasecmp(s.name.c_str(), "StreamOut") == 0)
                    program->captured = StreamOutVaryings(s.value);
                else if (!program->states.Parse(s, pError))
                    return false;
            }
            std::string linkError;
            if (!CompilePass(pass, *program, &linkError)) {
                // A leading '!' marks a link failure, which costs just this technique. Any other
                // text is a compile error and ends the build.
                if (linkError.empty() || linkError[0] != '!') {
                    if (pError)
                        *pError = linkError;
                    return false;
                }
                valid = false;
                log += "pass '" + pass.name + "': " + linkError.substr(1) + "\n";
            }
            // Added even when linking failed, so that pass numbers keep matching the description;
            // Begin refuses the technique anyway.
            m_programs.back().push_back(std::move(program));
        }
        m_valid.push_back(valid);
        m_logs.push_back(log);
    }
    return true;
}

// False with a compile error in pError, or with '!' and the link log when
// only linking failed.
bool Effect::CompilePass(const EffectPassDesc& pass, Program& program, std::string* pError)
{
    // Both stages start with the same text: the version, a uniform for each parameter that has a
    // GLSL type, then the shared code, which comes last so that it can use those uniforms.
    std::string header = "#version 330 core\n";
    for (const EffectParameterDesc& p : m_desc.parameters) {
        const std::string type = p.GlslType();
        if (!type.empty())
            header += "uniform " + type + " " + p.name + (p.arraySize ? "[" + std::to_string(p.arraySize) + "]" : "") + ";\n";
    }
    header += m_desc.sharedCode;
    // Without clip control GL expects depth from -w to w, while the effects output 0 to w. With w
    // = 1, the remap turns 0 into -1, 0.5 into 0 and 1 into 1.
    const char* remap = m_device.HasClipControl() ? "" : "    gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;\n";
    // The macro renames the pass's own main, so that the real main can call it and then adjust the
    // position it wrote. The flip has to come after that call, or the pass would overwrite it.
    const std::string vertex = header + "#define main korvane_vertex_main\n" + pass.vertexCode +
                               "#undef main\nvoid main() {\n    korvane_vertex_main();\n"
                               "    gl_Position.y = -gl_Position.y;\n" + remap + "}\n";
    const std::string fragment = header + pass.fragmentCode;
    const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, pError);
    const GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, fragment, pError) : 0;
    if (!fs) {
        // The vertex shader may be 0 here if it was the one that failed; GL ignores deleting 0.
        glDeleteShader(vs);
        return false;
    }
    const GLuint name = glCreateProgram();
    glAttachShader(name, vs);
    glAttachShader(name, fs);
    for (const char* attribute : kAttributeNames) {
        const std::string n = attribute;
        // "COLOR1" gives usage colour with index 1; a name without a digit, such as "NORMAL", gets
        // index 0.
        const bool indexed = n.back() == '0' || n.back() == '1';
        const uint8_t usage = n == "POSITION" ? DECLUSAGE_POSITION : n == "NORMAL" ? DECLUSAGE_NORMAL
                              : n == "TANGENT" ? DECLUSAGE_TANGENT : n == "BINORMAL" ? DECLUSAGE_BINORMAL
                              : n == "BLENDWEIGHT" ? DECLUSAGE_BLENDWEIGHT : n == "BLENDINDICES" ? DECLUSAGE_BLENDINDICES
                              : DECLUSAGE_COLOR;
        // Locations follow from usage and index alone, so they are the same in every program. They
        // take effect at the next link, hence before glLinkProgram; binding a name the shader does
        // not use is no error.
        glBindAttribLocation(name, GLuint(AttributeLocation(usage, indexed ? uint8_t(n.back() - '0') : 0)), attribute);
    }
    for (uint8_t i = 0; i < 8; ++i)
        glBindAttribLocation(name, GLuint(AttributeLocation(DECLUSAGE_TEXCOORD, i)),
                             ("TEXCOORD" + std::to_string(i)).c_str());
    if (!program.captured.empty()) {
        std::vector<const char*> names;
        for (const std::string& v : program.captured)
            names.push_back(v.c_str());
        // This too must precede the link. Interleaving puts all outputs into one buffer, matching
        // the device, which binds a single capture buffer at index 0. A name that is no vertex
        // output makes the link fail.
        glTransformFeedbackVaryings(name, GLsizei(names.size()), names.data(), GL_INTERLEAVED_ATTRIBS);
    }
    glLinkProgram(name);
    // The shaders are still attached, so GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(name, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(name, sizeof(log) - 1, nullptr, log);
        if (pError)
            *pError = std::string("!") + log;
        glDeleteProgram(name);
        return false;
    }
    program.name = name;
    // The device needs this stride to tell whether a primitive still fits the stream output buffer
    // and how far a draw has filled it.
    program.captureStride = CapturedBytesPerVertex(name, uint32_t(program.captured.size()));
    const size_t count = m_desc.parameters.size();
    program.locations.assign(count, -1);
    program.units.assign(count, -1);
    program.uploaded.assign(count, 0);
    int32_t unit = 0;
    // glUniform1i writes to the current program, so it has to be in use while the samplers get
    // their units.
    glUseProgram(name);
    for (size_t i = 0; i < count; ++i) {
        const EffectParameterDesc& p = m_desc.parameters[i];
        if (p.cls == EffectParamClass::String)
            continue;
        program.locations[i] = glGetUniformLocation(name, p.name.c_str());
        // Units are handed out in order to the textures this program uses; unused ones take none.
        // A texture beyond kMaxTextureUnits keeps -1, and Upload passes it over.
        if (p.IsTexture() && program.locations[i] >= 0 && unit < int32_t(kMaxTextureUnits)) {
            program.units[i] = unit;
            // The sampler's unit is fixed here for the program's lifetime; later only the texture
            // bound to that unit changes.
            glUniform1i(program.locations[i], unit++);
        }
    }
    glUseProgram(0);
    return true;
}

// Compares exactly, case included, and returns the first match or -1. The setters and getters
// refuse -1, so a caller may pass the result on unchecked.
int Effect::FindParameter(std::string_view name) const
{
    for (size_t i = 0; i < m_desc.parameters.size(); ++i)
        if (m_desc.parameters[i].name == name)
            return int(i);
    return -1;
}

// Unlike names, semantics match without regard to case. Parameters without a semantic are not
// found, even by an empty search text.
int Effect::FindParameterBySemantic(std::string_view semantic) const
{
    for (size_t i = 0; i < m_desc.parameters.size(); ++i) {
        const std::string& s = m_desc.parameters[i].semantic;
        // The lengths must agree first: strncasecmp stops after s.size() characters, so "World"
        // would otherwise match "WorldView".
        if (!s.empty() && s.size() == semantic.size() && strncasecmp(s.data(), semantic.data(), s.size()) == 0)
            return int(i);
    }
    return -1;
}

int Effect::FindTechnique(std::string_view name) const
{
    for (size_t i = 0; i < m_desc.techniques.size(); ++i)
        if (m_desc.techniques[i].name == name)
            return int(i);
    return -1;
}

// The range check comes first, so the -1 of a failed FindTechnique counts as invalid.
bool Effect::IsTechniqueValid(int technique) const
{
    return technique >= 0 && size_t(technique) < m_valid.size() && m_valid[size_t(technique)];
}

const std::string& Effect::GetTechniqueLog(int technique) const
{
    // Gives the returned reference something lasting to point at when the index is out of range.
    static const std::string s_none;
    return technique >= 0 && size_t(technique) < m_logs.size() ? m_logs[size_t(technique)] : s_none;
}

// Copies as much as both sides hold: 16 bytes given to a 64-byte value change its first 16 and
// leave the rest. False for a bad index, null data, or a value without bytes such as a texture.
bool Effect::SetValue(int param, const void* pData, size_t bytes)
{
    if (param < 0 || size_t(param) >= m_values.size() || !pData)
        return false;
    EffectParameterValue& v = *m_values[size_t(param)];
    const size_t n = std::min(bytes, v.bytes.size());
    if (n == 0)
        return false;
    // Setting the same bytes again keeps the version, so no program uploads them anew.
    if (std::memcmp(v.bytes.data(), pData, n) != 0) {
        std::memcpy(v.bytes.data(), pData, n);
        v.version = EffectParameterValue::NextVersion();
    }
    return true;
}

// Integers for a float parameter are converted; for the other classes they go through SetValue as
// they are. Surplus values are dropped, and the result is false when nothing was stored.
bool Effect::SetInts(int param, const int32_t* pValues, uint32_t count)
{
    if (param < 0 || size_t(param) >= m_values.size() || !pValues)
        return false;
    if (m_desc.parameters[size_t(param)].cls != EffectParamClass::Float)
        return SetValue(param, pValues, size_t(count) * 4);
    const size_t n = std::min<size_t>(count, m_values[size_t(param)]->bytes.size() / 4);
    float converted[64];
    // Converts in pieces that fit the stack buffer: 100 values go as 64 and then 36.
    for (size_t done = 0; done < n;) {
        const size_t chunk = std::min<size_t>(n - done, 64);
        for (size_t i = 0; i < chunk; ++i)
            converted[i] = float(pValues[done + i]);
        EffectParameterValue& v = *m_values[size_t(param)];
        std::memcpy(v.bytes.data() + done * 4, converted, chunk * 4);
        v.version = EffectParameterValue::NextVersion();
        done += chunk;
    }
    return n > 0;
}

// Changes just the stored pointer; the binding happens in Upload. Null is accepted and leads to
// texture 0 being bound.
bool Effect::SetTexture(int param, const Texture* pTexture)
{
    if (param < 0 || size_t(param) >= m_values.size() || !m_desc.parameters[size_t(param)].IsTexture())
        return false;
    EffectParameterValue& v = *m_values[size_t(param)];
    if (v.pTexture != pTexture) {
        v.pTexture = pTexture;
        v.version = EffectParameterValue::NextVersion();
    }
    return true;
}

const EffectParameterValue* Effect::GetValue(int param) const
{
    return param >= 0 && size_t(param) < m_values.size() ? m_values[size_t(param)] : nullptr;
}

// Reads the first component, converting when the parameter holds integers. Textures and strings
// have no bytes and give false, as does a bad index.
bool Effect::GetFloat(int param, float& value) const
{
    const EffectParameterValue* v = GetValue(param);
    if (!v || v->bytes.size() < 4)
        return false;
    if (m_desc.parameters[size_t(param)].cls == EffectParamClass::Float)
        std::memcpy(&value, v->bytes.data(), 4);
    else {
        int32_t i = 0;
        std::memcpy(&i, v->bytes.data(), 4);
        value = float(i);
    }
    return true;
}

bool Effect::GetInt(int param, int32_t& value) const
{
    const EffectParameterValue* v = GetValue(param);
    if (!v || v->bytes.size() < 4)
        return false;
    if (m_desc.parameters[size_t(param)].cls == EffectParamClass::Float) {
        float f = 0;
        std::memcpy(&f, v->bytes.data(), 4);
        // Converting a float outside the int32 range is undefined, so the ends are clamped: 3e9
        // gives INT32_MAX. 2147483647.0f is rounded to 2147483648, the first value too large,
        // which is why the test is >=. Values between lose their fraction: -2.7 gives -2.
        value = f >= 2147483647.0f ? INT32_MAX : f <= -2147483648.0f ? INT32_MIN : int32_t(f);
    } else {
        std::memcpy(&value, v->bytes.data(), 4);
    }
    return true;
}

bool Effect::GetString(int param, std::string& value) const
{
    if (param < 0 || size_t(param) >= m_desc.parameters.size() ||
        m_desc.parameters[size_t(param)].cls != EffectParamClass::String)
        return false;
    value = m_desc.parameters[size_t(param)].text;
    return true;
}

// True when at least one linked pass of the technique kept the uniform; GL drops uniforms that do
// not affect the result.
bool Effect::IsParameterUsed(int param, int technique) const
{
    if (param < 0 || size_t(param) >= m_desc.parameters.size() || technique < 0 ||
        size_t(technique) >= m_programs.size())
        return false;
    // The name must be tested first: a pass that failed to link has no locations to index.
    for (const auto& program : m_programs[size_t(technique)])
        if (program->name && program->locations[size_t(param)] >= 0)
            return true;
    return false;
}

// Accepts a technique that did not link; Begin is where it is refused.
bool Effect::SetTechnique(int technique)
{
    if (technique < 0 || size_t(technique) >= m_programs.size())
        return false;
    m_technique = technique;
    return true;
}

// Changes no GL state. On an invalid technique the count is 0, so a caller looping over the passes
// draws nothing even if it ignores the result.
bool Effect::Begin(uint32_t& passes)
{
    passes = 0;
    if (!IsTechniqueValid(m_technique))
        return false;
    passes = uint32_t(m_programs[size_t(m_technique)].size());
    m_bBegun = true;
    return true;
}

// Needs a successful Begin. Each pass should be closed by EndPass before the next one starts,
// since that is what restores the stencil, colour mask and scissor the pass changed.
bool Effect::BeginPass(uint32_t pass)
{
    if (!m_bBegun || pass >= m_programs[size_t(m_technique)].size())
        return false;
    m_pActive = m_programs[size_t(m_technique)][pass].get();
    m_pActive->states.Apply();
    // Goes through the device because its draws also need the capture stride, which decides
    // whether they write stream output.
    m_device.UseProgram(m_pActive->name, m_pActive->captureStride);
    Upload(*m_pActive, true);
    return true;
}

// For values set after BeginPass: uploads those that changed, before the next draw. Does nothing
// outside a pass.
void Effect::CommitChanges()
{
    if (m_pActive)
        Upload(*m_pActive, false);
}

// Harmless when no pass is open, which lets End call it unconditionally.
void Effect::EndPass()
{
    if (m_pActive)
        m_pActive->states.Restore();
    m_pActive = nullptr;
}

void Effect::End()
{
    EndPass();
    m_bBegun = false;
}

// bAll rebinds every texture: other passes and programs may have used the units.
void Effect::Upload(Program& program, bool bAll)
{
    glUseProgram(program.name);
    for (size_t i = 0; i < m_values.size(); ++i) {
        const GLint location = program.locations[i];
        const EffectParameterValue& v = *m_values[i];
        if (location < 0 || (!bAll && v.version == program.uploaded[i]))
            continue;
        const EffectParameterDesc& p = m_desc.parameters[i];
        if (p.IsTexture()) {
            if (program.units[i] < 0)
                continue;
            glActiveTexture(GL_TEXTURE0 + GLenum(program.units[i]));
            const GLenum target = p.cls == EffectParamClass::TextureCube ? GL_TEXTURE_CUBE_MAP
                                  : p.cls == EffectParamClass::Texture3D ? GL_TEXTURE_3D : GL_TEXTURE_2D;
            // A texture of another kind than the parameter, say a cube map given to a 2D sampler,
            // is replaced by 0. GL would refuse the bind and leave the unit's previous texture in
            // place.
            glBindTexture(target, v.pTexture && v.pTexture->GetGlTarget() == target ? v.pTexture->GetGlName() : 0);
            program.uploaded[i] = v.version;
            continue;
        }
        // Reached with an unchanged version when bAll is set. Plain uniforms are stored in the
        // program object and survive a switch of programs, so unlike texture bindings they need no
        // renewal.
        if (v.version == program.uploaded[i])
            continue;
        program.uploaded[i] = v.version;
        const GLsizei n = GLsizei(p.ElementCount());
        const float* f = reinterpret_cast<const float*>(v.bytes.data());
        const GLint* ints = reinterpret_cast<const GLint*>(v.bytes.data());
        if (p.cls != EffectParamClass::Float) {
            switch (p.columns) {
            case 1: glUniform1iv(location, n, ints); break;
            case 2: glUniform2iv(location, n, ints); break;
            case 3: glUniform3iv(location, n, ints); break;
            default: glUniform4iv(location, n, ints); break;
            }
        } else if (p.rows == 1) {
            switch (p.columns) {
            case 1: glUniform1fv(location, n, f); break;
            case 2: glUniform2fv(location, n, f); break;
            case 3: glUniform3fv(location, n, f); break;
            default: glUniform4fv(location, n, f); break;
            }
        } else if (p.rows == 3) {
            glUniformMatrix3fv(location, n, GL_FALSE, f);
        } else if (p.columns == 3) {
            // Four rows of three floats, 12 per matrix. Without transposing, each stored row
            // becomes one column of GLSL's mat4x3, which has four columns of three.
            glUniformMatrix4x3fv(location, n, GL_FALSE, f);
        } else {
            glUniformMatrix4fv(location, n, GL_FALSE, f);
        }
    }
}

} // namespace gpu
