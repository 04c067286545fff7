/*
 * Runs a Direct3D 9 style effect on top of gpu::Effect. Load compiles source and LoadCompiled
 * reads a stored form; either fills m_pEffect, after which SetUp builds the technique records and
 * selects the first usable one. Callers then work with handles, numbers that pack a kind tag with
 * indices and are decoded and range-checked on use. Drawing goes through SetTechnique, Begin,
 * BeginPass, EndPass and End, with parameter values set by semantic, name or handle.
 */
#include "render/dx9/API3DEffect_dx9c.h"

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "core/Logger.h"
#include "platform/gpu/Effect.h"
#include "platform/gpu/EffectCompiler.h"
#include "platform/gpu/EffectPool.h"
#include "platform/os/Files.h"
#include "render/SemanticValues.h"
#include "render/dx9/DeviceUse_dx9c.h"
#include "render/dx9/VERTEXDECLARATIONDX9c.h"

#include <cfloat>
#include <cstdio>

namespace {

constexpr const char* kAPI3DEffectdx9cLog = "API\\dx9c.effect";

// Handle values: a tag in the top bits, indices below.
constexpr uintptr_t kTagMask = 0xF0000000u;
// Parameter and technique handles hold the index plus 1. Pass handles hold the technique's index
// plus 1 above 12 bits of pass index, and annotation handles the owner's plain index above 8 bits
// of annotation index.
constexpr uintptr_t kParam = 0x10000000u;
constexpr uintptr_t kTechnique = 0x20000000u;
constexpr uintptr_t kPass = 0x30000000u;
constexpr uintptr_t kTechniqueAnnotation = 0x40000000u;
constexpr uintptr_t kParamAnnotation = 0x50000000u;

// The index is not masked, so it has to fit in the 28 bits below the tag.
API3DHANDLE Make(uintptr_t tag, uintptr_t index) { return {tag | index, API3DHANDLE::DX9}; }
uintptr_t Tag(API3DHANDLE h) { return h.value & kTagMask; }
uintptr_t Index(API3DHANDLE h) { return h.value & ~kTagMask; }

// Shared by all effects. While it is null, SetTextureParameter binds no device texture.
API3DEffect_dx9c::TextureResolver s_pfnResolveTexture = nullptr;

// The position in this table is the usage number stored in ShaderSemantic, so entries cannot be
// moved: TEXCOORD stands at 5, matching kUsageTexCoord. Empty strings hold the places of usages
// that are not looked for.
constexpr const char* kVertexInputs[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL", "", "TEXCOORD",
                                         "TANGENT", "BINORMAL", "", "", "COLOR"};

constexpr uint32_t kUsagePosition = 0;
constexpr uint32_t kUsageTexCoord = 5;

// The names a GLSL stage declares with a storage qualifier ("in" or "out"),
// in order: "out vec2 vUv;", "flat out int nId[2];", "out vec3 a, b;".
std::vector<std::string> GlslInterfaceNames(const std::string& code, const char* pszQualifier)
{
    // The closing semicolon is matched by lookahead and not consumed, so it can serve as the
    // opening character of the next declaration. In "out vec2 a;out vec2 b;" the second one would
    // be missed otherwise.
    static const std::regex declaration(R"((?:^|[;{}\n])\s*(?:(?:flat|smooth|noperspective|centroid|highp|mediump|lowp)\s+)*(in|out)\s+\w+\s+([^;(){}]+)(?=;))");
    // An array size is swallowed along with its name, so "nId[2]" yields nId and not a second name
    // "2".
    static const std::regex name(R"((\w+)\s*(?:\[[^\]]*\])?)");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), declaration); it != std::sregex_iterator(); ++it) {
        // The pattern accepts both qualifiers, and the unwanted one is dropped here.
        if ((*it)[1] != pszQualifier)
            continue;
        const std::string list = (*it)[2];
        for (auto n = std::sregex_iterator(list.begin(), list.end(), name); n != std::sregex_iterator(); ++n)
            names.push_back((*n)[1]);
    }
    return names;
}

// Both strings are passed on every call, which is why messages with a single argument end in
// "%s%s" and let b stay empty.
void LogError(int line, const char* pszFormat, const char* a, const char* b = "")
{
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Error))
        log.Log(Logger::Error, kAPI3DEffectdx9cLog, line, pszFormat, a, b);
}

// Appends the file's bytes to data without clearing it first.
bool ReadFile(const StringA& sPath, std::string& data)
{
    FILE* f = os::OpenFile(sPath.View(), "rb");
    if (!f)
        return false;
    char buffer[8192];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        data.append(buffer, n);
    // fread returns 0 at the end of the file and on an error alike, so ferror tells the two apart.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace

void API3DEffect_dx9c::SetTextureResolver(TextureResolver pfn) { s_pfnResolveTexture = pfn; }

API3DEffect_dx9c::API3DEffect_dx9c(const StringA& sName, const EffectMacroList* pMacros, gpu::Device& device,
                                   std::shared_ptr<gpu::EffectPool> pPool)
    : API3DEffect(sName, pMacros), m_device(device), m_pPool(std::move(pPool))
{
}

API3DEffect_dx9c::~API3DEffect_dx9c()
{
    // The effect is reset by hand so that it is destroyed while this object is in scope; member
    // destructors would run after it.
    dx9c::DeviceUse use;
    m_pEffect.reset();
}

RefPtr<VERTEXDECLARATION> API3DEffect_dx9c::CreateDeclaration()
{
    return RefPtr<VERTEXDECLARATION>(new VERTEXDECLARATIONDX9c);
}

// Creates the object, loads it and runs SetUp. LoadFromFile reports failure as 0, unlike Load,
// where 0 is success. On failure the RefPtr lets go of the half-made effect and the caller gets
// null.
RefPtr<API3DEffect_dx9c> API3DEffect_dx9c::CreateEffect9(const StringA& sName, const EffectMacroList& macros,
                                                         const EffectFiles& files, gpu::Device& device,
                                                         const std::shared_ptr<gpu::EffectPool>& pPool)
{
    RefPtr<API3DEffect_dx9c> pEffect(new API3DEffect_dx9c(sName, &macros, device, pPool));
    if (API3DEffect::LoadFromFile(*pEffect, files) == 0 || !pEffect->SetUp())
        return nullptr;
    return pEffect;
}

// Compiles the source with the effect's macros and, when a compiled path is given, also writes the
// serialized result there.
int32_t API3DEffect_dx9c::Load(const StringA& sSourcePath, const StringA& sCompiledPath)
{
    std::vector<gpu::EffectDefine> defines;
    for (const EffectMacro& m : m_Macros)
        defines.push_back({std::string(m.Name.View()), std::string(m.Definition.View())});
    std::string source;
    if (!ReadEffectSource(source, sSourcePath) || source.empty()) {
        LogError(__LINE__, "Unable to load effect: %s%s", sSourcePath.c_str());
        return E_FAIL;
    }
    std::string text, error;
    gpu::EffectDesc desc;
    std::unique_ptr<gpu::Effect> pEffect;
    if (gpu::EffectCompiler::Compile(source, defines, text, desc, &error))
        pEffect = gpu::Effect::Create(desc, m_pPool, m_device, &error);
    // One test covers both failures: if the compile fails, Create is never reached and pEffect is
    // still null.
    if (!pEffect) {
        LogError(__LINE__, "Effect compile error: %s%s", sSourcePath.c_str(), error.c_str());
        return E_FAIL;
    }
    // The member is replaced only now, so a failed load leaves an effect loaded earlier in place.
    m_pEffect = std::move(pEffect);
    if (sCompiledPath.IsEmpty())
        return 0;
    const std::string data = gpu::EffectCompiler::Serialize(text, desc);
    const std::string_view path = sCompiledPath.View();
    const size_t slash = path.find_last_of("\\/");
    // A path without a slash has no folder to create. Otherwise the part before the last slash is
    // created first: "fx/a.bin" needs "fx".
    const bool written = (slash == std::string_view::npos || os::CreateFolders(path.substr(0, slash))) &&
                         os::WriteFileWhole(path, data.data(), data.size());
    return written ? 0 : E_FAIL;
}

// Rebuilds the effect from the serialized form, without the macros or the source. As in Load,
// m_pEffect changes only on success.
int32_t API3DEffect_dx9c::LoadCompiled(const StringA& sCompiledPath)
{
    std::string data, text, error;
    gpu::EffectDesc desc;
    if (!ReadFile(sCompiledPath, data)) {
        LogError(__LINE__, "Unable to load effect: %s%s", sCompiledPath.c_str());
        return E_FAIL;
    }
    std::unique_ptr<gpu::Effect> pEffect;
    if (gpu::EffectCompiler::Deserialize(data, text, desc, &error))
        pEffect = gpu::Effect::Create(desc, m_pPool, m_device, &error);
    if (!pEffect) {
        LogError(__LINE__, "Compiled effect refused: %s: %s", sCompiledPath.c_str(), error.c_str());
        return E_FAIL;
    }
    m_pEffect = std::move(pEffect);
    return 0;
}

// Must run after a successful load. It fills the technique map, chooses the default and shadow map
// techniques and reads the render priority; it fails if no technique is usable.
bool API3DEffect_dx9c::SetUp()
{
    if (!m_pEffect)
        return false;
    m_Description[1] = m_pEffect->GetParameterCount();
    m_Description[2] = m_pEffect->GetTechniqueCount();
    m_mapTechniques.clear();
    m_pCurrentTechnique = nullptr;
    for (uint32_t i = 0; i < m_pEffect->GetTechniqueCount(); ++i) {
        // A technique that fails validation is logged and left out, unless KeepsInvalidTechniques
        // says otherwise.
        if (!m_pEffect->IsTechniqueValid(int(i)) && !KeepsInvalidTechniques()) {
            Logger& log = Logger::Instance();
            if (log.IsEnabled(Logger::Warning))
                log.Log(Logger::Warning, kAPI3DEffectdx9cLog, __LINE__, "Technique '%s' of %s failed validation: %s",
                        m_pEffect->GetDesc().techniques[i].name.c_str(), m_sName.c_str(),
                        m_pEffect->GetTechniqueLog(int(i)).c_str());
            continue;
        }
        // The address of a record is kept while further techniques are added, so the map's
        // insertions must not move existing elements.
        TechniqueRecord& record = m_mapTechniques[m_pEffect->GetDesc().techniques[i].name];
        // The handle uses the technique's index within the effect, not its place among the valid
        // ones, so skipped techniques do not shift the numbers.
        BuildTechniqueRecord(record, *this, Make(kTechnique, i + 1));
        if (!m_pCurrentTechnique)
            m_pCurrentTechnique = &record;
    }
    if (!m_pCurrentTechnique) {
        LogError(__LINE__, "No valid technique in effect %s%s", m_sName.c_str());
        return false;
    }
    m_pDefaultTechnique = m_pCurrentTechnique;
    m_pUseShadowMapTechnique = GetTechniqueRecord(*this, "useShadowMap");
    m_pGenShadowMapTechnique = GetTechniqueRecord(*this, "genShadowMap");
    // The loop above only set the pointer; this call makes the device effect select the technique
    // too.
    SetTechnique(m_pCurrentTechnique->m_Desc.Name);
    float priority = 0;
    const int nPriority = m_pEffect->FindParameter("fRenderPriority");
    // The priority counts only if the parameter exists, is of class Float and can be read. In
    // every other case it is FLT_MAX.
    m_fRenderPriority = nPriority >= 0 && m_pEffect->GetDesc().parameters[size_t(nPriority)].cls ==
                                              gpu::EffectParamClass::Float &&
                                m_pEffect->GetFloat(nPriority, priority)
                            ? priority
                            : FLT_MAX;
    return true;
}

// Fills in a pass's handle and description, then derives its shader semantics by searching the
// shader text. An invalid technique or pass index leaves the semantic lists as they were.
void API3DEffect_dx9c::BuildPassRecord(PassRecord& pass, API3DHANDLE hTechnique, uint32_t index)
{
    pass.hPass = GetPass(hTechnique, index);
    GetPassDesc(pass.hPass, pass.Desc);
    const int t = Technique(hTechnique);
    if (t < 0 || index >= m_pEffect->GetDesc().techniques[size_t(t)].passes.size())
        return;
    // The vertex inputs are the declaration-fed names the vertex code mentions.
    const std::string& code = m_pEffect->GetDesc().techniques[size_t(t)].passes[index].vertexCode;
    for (uint32_t usage = 0; usage < sizeof(kVertexInputs) / sizeof(kVertexInputs[0]); ++usage) {
        const std::string name = kVertexInputs[usage];
        if (name.empty())
            continue;
        // TEXCOORD is looked for with the digits 0 to 7 and COLOR with 0 and 1; the other names
        // are searched without a number and get index 0. Code that mentions NORMAL and TEXCOORD1
        // thus yields the pairs 3, 0 and 5, 1.
        const uint32_t variants = name == "TEXCOORD" ? 8 : name == "COLOR" ? 2 : 1;
        for (uint32_t i = 0; i < variants; ++i) {
            const std::string full = variants > 1 ? name + std::to_string(i) : name;
            if (code.find(full) != std::string::npos)
                pass.VertexInputs.Add(ShaderSemantic{usage, i});
        }
    }
    // The stages pass values by name: each of the vertex stage's outputs is
    // a texture coordinate numbered in declaration order (after the position
    // it writes), and the pixel stage's inputs take the number of the output
    // of their name.
    const gpu::EffectPassDesc& desc = m_pEffect->GetDesc().techniques[size_t(t)].passes[index];
    const std::vector<std::string> outputs = GlslInterfaceNames(desc.vertexCode, "out");
    if (desc.vertexCode.find("gl_Position") != std::string::npos)
        pass.VertexOutputs.Add(ShaderSemantic{kUsagePosition, 0});
    for (uint32_t i = 0; i < outputs.size(); ++i)
        pass.VertexOutputs.Add(ShaderSemantic{kUsageTexCoord, i});
    // Inputs without an output of the same name are numbered after the last output, so they cannot
    // collide with a matched one. With outputs vUv and vNormal, the inputs vNormal and vFog get 1
    // and 2.
    uint32_t nextUnmatched = uint32_t(outputs.size());
    for (const std::string& input : GlslInterfaceNames(desc.fragmentCode, "in")) {
        const auto found = std::find(outputs.begin(), outputs.end(), input);
        const uint32_t i = found != outputs.end() ? uint32_t(found - outputs.begin()) : nextUnmatched++;
        pass.PixelInputs.Add(ShaderSemantic{kUsageTexCoord, i});
    }
    pass.VertexOutputs2 = pass.VertexOutputs;
}

// Turns a handle into a zero-based parameter index, or -1 for a handle of another kind or out of
// range. Since handles store the index plus 1, a bare tag with index 0 is refused. A handle with
// the parameter tag needs m_pEffect to be set.
int API3DEffect_dx9c::Parameter(API3DHANDLE h) const
{
    return h.IsValid() && Tag(h) == kParam && Index(h) >= 1 && Index(h) <= m_pEffect->GetParameterCount()
               ? int(Index(h) - 1)
               : -1;
}

// The same decoding for techniques: the handle made from index 0 holds 1 and comes back as 0.
int API3DEffect_dx9c::Technique(API3DHANDLE h) const
{
    return h.IsValid() && Tag(h) == kTechnique && Index(h) >= 1 && Index(h) <= m_pEffect->GetTechniqueCount()
               ? int(Index(h) - 1)
               : -1;
}

// The second handle is ignored, so the search is not narrowed to an owner. Not finding the
// semantic gives None, which Parameter later turns into -1.
API3DHANDLE API3DEffect_dx9c::GetParameterBySemantic(const char* pszSemantic, API3DHANDLE)
{
    const int i = m_pEffect && pszSemantic ? m_pEffect->FindParameterBySemantic(pszSemantic) : -1;
    return i < 0 ? API3DHANDLE::None() : Make(kParam, uintptr_t(i) + 1);
}

API3DHANDLE API3DEffect_dx9c::GetParameterByName(const StringA& sName, API3DHANDLE)
{
    const int i = m_pEffect ? m_pEffect->FindParameter(sName.View()) : -1;
    return i < 0 ? API3DHANDLE::None() : Make(kParam, uintptr_t(i) + 1);
}

// An invalid technique handle stands for the current technique.
bool API3DEffect_dx9c::IsParameterUsed(API3DHANDLE hParameter, API3DHANDLE hTechnique)
{
    if (!hTechnique.IsValid() && m_pCurrentTechnique)
        hTechnique = m_pCurrentTechnique->m_hTechnique;
    return m_pEffect && m_pEffect->IsParameterUsed(Parameter(hParameter), Technique(hTechnique));
}

void API3DEffect_dx9c::SetIntArrayBySemantic(const char* pszSemantic, const int32_t* pValues, uint32_t count)
{
    SetIntArray(GetParameterBySemantic(pszSemantic, API3DHANDLE::None()), pValues, count);
}

void API3DEffect_dx9c::SetValueBySemantic(const char* pszSemantic, const void* pValues, uint32_t count)
{
    SetValue(GetParameterBySemantic(pszSemantic, API3DHANDLE::None()), pValues, count, 0, -1);
}

// By name without building a text object: the providers call these per draw.
void API3DEffect_dx9c::SetIntArrayByName(const char* pszName, const int32_t* pValues, uint32_t count)
{
    if (m_pEffect && pszName)
        m_pEffect->SetInts(m_pEffect->FindParameter(pszName), pValues, count);
}

void API3DEffect_dx9c::SetValueByName(const char* pszName, const void* pValues, uint32_t count)
{
    // count is a number of four-byte values, not of bytes: a count of 4 passes 16 bytes.
    if (m_pEffect && pszName)
        m_pEffect->SetValue(m_pEffect->FindParameter(pszName), pValues, size_t(count) * 4);
}

void API3DEffect_dx9c::SetIntArray(API3DHANDLE h, const int32_t* pValues, uint32_t count)
{
    if (m_pEffect)
        m_pEffect->SetInts(Parameter(h), pValues, count);
}

// The last two arguments are ignored; the values are passed without an offset.
void API3DEffect_dx9c::SetValue(API3DHANDLE h, const void* pValues, uint32_t count, uint32_t, int32_t)
{
    if (m_pEffect)
        m_pEffect->SetValue(Parameter(h), pValues, size_t(count) * 4);
}

// Despite the general name, the lookup is by semantic and not by parameter name.
API3DHANDLE API3DEffect_dx9c::GetParameterHandle(const char* pszSemantic)
{
    return GetParameterBySemantic(pszSemantic, API3DHANDLE::None());
}

void API3DEffect_dx9c::SetMatrix(API3DHANDLE h, const float4x4& matrix)
{
    if (m_pEffect)
        m_pEffect->SetValue(Parameter(h), &matrix.m[0][0], sizeof(matrix.m));
}

void API3DEffect_dx9c::CommitChanges()
{
    if (m_pEffect)
        m_pEffect->CommitChanges();
}

// Makes a record current and tells the device effect. A null record changes nothing, and a record
// that is already current is skipped unless bAlways is set, which spares a switch and keeps
// m_nTechniqueSwitches from counting it.
void API3DEffect_dx9c::SelectRecord(TechniqueRecord* pRecord, bool bAlways)
{
    if (!pRecord || (!bAlways && pRecord == m_pCurrentTechnique))
        return;
    m_pCurrentTechnique = pRecord;
    m_pEffect->SetTechnique(Technique(pRecord->m_hTechnique));
    ++m_nTechniqueSwitches;
}

// An unknown name keeps the current technique, which is then selected again. The selection is
// forced because the pointer has already been changed here, and the comparison in SelectRecord
// would otherwise skip the device call.
void API3DEffect_dx9c::SetTechnique(const StringA& sName)
{
    if (TechniqueRecord* pRecord = GetTechniqueRecord(*this, sName))
        m_pCurrentTechnique = pRecord;
    SelectRecord(m_pCurrentTechnique, true);
}

void API3DEffect_dx9c::SetDefaultTechnique() { SelectRecord(m_pDefaultTechnique, false); }
// If the effect has no such technique the record is null, and the current technique stays
// selected.
void API3DEffect_dx9c::SetUseShadowMapTechnique() { SelectRecord(m_pUseShadowMapTechnique, false); }
void API3DEffect_dx9c::SetGenShadowMapTechnique() { SelectRecord(m_pGenShadowMapTechnique, false); }

// Needs a loaded effect, as m_pEffect is not checked here or in End, BeginPass and EndPass. The
// pass count may be left unasked for with null, and the second argument is ignored.
void API3DEffect_dx9c::Begin(uint32_t* pPasses, uint32_t)
{
    uint32_t passes = 0;
    m_pEffect->Begin(passes);
    if (pPasses)
        *pPasses = passes;
    ApplyBindings(true, nullptr);
}

void API3DEffect_dx9c::End() { m_pEffect->End(); }
void API3DEffect_dx9c::BeginPass(uint32_t pass) { m_pEffect->BeginPass(pass); }
void API3DEffect_dx9c::EndPass() { m_pEffect->EndPass(); }

// The bindings go first and the named arrays second, so a named array has the last word on a
// semantic both of them set. Empty arrays are passed over. The commit comes at the end to cover
// both groups.
void API3DEffect_dx9c::ApplySemanticValues(const SemanticValues& values)
{
    ApplyBindings(false, &values);
    if (values.pValues)
        for (const NamedFloatArray& entry : *values.pValues)
            if (entry.m_Values.GetSize())
                SetValue(GetParameterBySemantic(entry.m_sName.c_str(), API3DHANDLE::None()), entry.m_Values.begin(),
                         entry.m_Values.GetSize(), 0, -1);
    CommitChanges();
}

void API3DEffect_dx9c::SetDeviceTexture(API3DHANDLE h, const gpu::Texture* pTexture)
{
    if (m_pEffect)
        m_pEffect->SetTexture(Parameter(h), pTexture);
}

void API3DEffect_dx9c::SetTextureParameter(API3DHANDLE h, API3DBaseTexture* pTexture)
{
    const int param = m_pEffect ? Parameter(h) : -1;
    if (param < 0)
        return;
    if (size_t(param) >= m_boundTextures.size())
        m_boundTextures.resize(size_t(param) + 1);
    // The reference keeps the texture object alive while it is bound, since the effect is given
    // only a plain pointer to the device texture. Setting another texture, or null, for the same
    // parameter releases it.
    m_boundTextures[size_t(param)] = RefPtr<API3DBaseTexture>(pTexture);
    SetDeviceTexture(h, pTexture && s_pfnResolveTexture ? s_pfnResolveTexture(pTexture) : nullptr);
}

// Binds up to eight textures to the parameters TEX_0 to TEX_7. A null entry leaves the earlier
// binding in place, and a name the effect lacks gives an invalid handle that SetTextureParameter
// ignores.
void API3DEffect_dx9c::SetTextureList(const ARRAY<RefPtr<API3DBaseTexture>>& textures)
{
    static const char* const kNames[] = {"TEX_0", "TEX_1", "TEX_2", "TEX_3", "TEX_4", "TEX_5", "TEX_6", "TEX_7"};
    for (uint32_t i = 0; i < textures.GetSize() && i < 8; ++i)
        if (textures[i])
            SetTextureParameter(GetParameterByName(kNames[i], API3DHANDLE::None()), textures[i].Get());
}

bool API3DEffect_dx9c::GetPassDesc(API3DHANDLE hPass, PassDesc& desc)
{
    if (Tag(hPass) != kPass || !hPass.IsValid())
        return false;
    // Undoes the packing of GetPass: 0x1002 below the tag is technique 0, pass 2. A technique
    // field of 0 wraps to a huge value and fails the range test that follows.
    const uintptr_t t = (Index(hPass) >> 12) - 1, p = Index(hPass) & 0xFFF;
    const auto& techniques = m_pEffect->GetDesc().techniques;
    if (t >= techniques.size() || p >= techniques[t].passes.size())
        return false;
    desc.Name = techniques[t].passes[p].name.c_str();
    desc.Annotations = uint32_t(techniques[t].passes[p].annotations.size());
    return true;
}

bool API3DEffect_dx9c::GetInt(API3DHANDLE h, int32_t& value)
{
    return m_pEffect && m_pEffect->GetInt(Parameter(h), value);
}

// Copies the first count floats of a parameter. It fails, leaving pValues untouched, if the
// parameter is not of class Float or holds fewer bytes than asked for.
bool API3DEffect_dx9c::GetFloats(API3DHANDLE h, float* pValues, uint32_t count)
{
    if (!m_pEffect)
        return false;
    const int param = Parameter(h);
    const gpu::EffectParameterValue* pValue = m_pEffect->GetValue(param);
    if (!pValue || m_pEffect->GetDesc().parameters[size_t(param)].cls != gpu::EffectParamClass::Float ||
        pValue->bytes.size() < size_t(count) * sizeof(float))
        return false;
    std::memcpy(pValues, pValue->bytes.data(), size_t(count) * sizeof(float));
    return true;
}

// Reads the parameter as an integer and takes anything but zero as true; value is not written on
// failure.
bool API3DEffect_dx9c::GetBool(API3DHANDLE h, bool& value)
{
    int32_t i = 0;
    if (!GetInt(h, i))
        return false;
    value = i != 0;
    return true;
}

bool API3DEffect_dx9c::GetTechniqueDesc(API3DHANDLE hTechnique, TechniqueDesc& desc)
{
    const int t = Technique(hTechnique);
    if (t < 0)
        return false;
    const gpu::EffectTechniqueDesc& technique = m_pEffect->GetDesc().techniques[size_t(t)];
    desc.Name = technique.name.c_str();
    desc.Passes = uint32_t(technique.passes.size());
    desc.Annotations = uint32_t(technique.annotations.size());
    return true;
}

API3DHANDLE API3DEffect_dx9c::GetPass(API3DHANDLE hTechnique, uint32_t index)
{
    const int t = Technique(hTechnique);
    // The pass index has 12 bits in the handle; a larger one would run into the technique's
    // number.
    if (t < 0 || index >= m_pEffect->GetDesc().techniques[size_t(t)].passes.size() || index > 0xFFF)
        return API3DHANDLE::None();
    return Make(kPass, (uintptr_t(t + 1) << 12) | index);
}

// Accepts a technique or a parameter handle as owner. The tags differ, so at most one of t and p
// is not negative.
API3DHANDLE API3DEffect_dx9c::GetAnnotation(API3DHANDLE hOwner, uint32_t index)
{
    const int t = Technique(hOwner), p = Parameter(hOwner);
    if (t >= 0 && index < m_pEffect->GetDesc().techniques[size_t(t)].annotations.size() && index < 256)
        return Make(kTechniqueAnnotation, (uintptr_t(t) << 8) | index);
    // The annotation index has 8 bits, hence the limit of 256. Annotation 3 of parameter 2 becomes
    // 0x203 below the tag.
    if (p >= 0 && index < m_pEffect->GetDesc().parameters[size_t(p)].annotations.size() && index < 256)
        return Make(kParamAnnotation, (uintptr_t(p) << 8) | index);
    return API3DHANDLE::None();
}

// Reads the text of an annotation or the value of a string parameter, telling them apart by the
// handle's tag.
bool API3DEffect_dx9c::GetString(API3DHANDLE h, StringA& text)
{
    if (!m_pEffect || !h.IsValid())
        return false;
    const gpu::EffectDesc& d = m_pEffect->GetDesc();
    // These fields mean something only for annotation handles; the tag tests below decide whether
    // they are used.
    const uintptr_t owner = Index(h) >> 8, index = Index(h) & 0xFF;
    const std::vector<gpu::EffectAnnotation>* pList = nullptr;
    if (Tag(h) == kTechniqueAnnotation && owner < d.techniques.size())
        pList = &d.techniques[owner].annotations;
    else if (Tag(h) == kParamAnnotation && owner < d.parameters.size())
        pList = &d.parameters[owner].annotations;
    if (pList) {
        if (index >= pList->size())
            return false;
        text = (*pList)[index].value.c_str();
        return true;
    }
    // Other handles are tried as parameters. An annotation handle whose owner is out of range also
    // arrives here, and Parameter gives -1 for it.
    std::string value;
    if (!m_pEffect->GetString(Parameter(h), value))
        return false;
    text = value.c_str();
    return true;
}
