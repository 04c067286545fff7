/*
 * Loads effects from source or compiled files, whichever is up to date, and prepares per-technique
 * records for drawing. LoadFromFile compares write times, loads the effect and then fills its
 * declaration. BuildTechniqueRecord describes a technique and emits a signal with its record; the
 * bindings stored in such a record are what ApplyBindings later runs for the current technique.
 */
#include "render/API3DEffect.h"

#include "core/Logger.h"
#include "platform/gpu/EffectPreprocessor.h"
#include "platform/os/Files.h"
#include "render/API3DSemantic.h"

#include <algorithm>
#include <cstdio>

namespace {

bool ReadWholeFile(const std::string& path, std::string& text)
{
    FILE* f = os::OpenFile(path, "rb");
    if (!f)
        return false;
    text.clear();
    char buffer[8192];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    return true;
}

// The newest write time of a source and of every file it includes, so that
// a change to a shared include rebuilds the effects that use it.
uint64_t NewestSourceTime(const std::string& path)
{
    uint64_t newest = os::FileWriteTime(path);
    std::string text;
    // A time of 0 stands for no source, and LoadFromFile relies on that to fall back to the
    // compiled file.
    if (!newest || !ReadWholeFile(path, text))
        return newest;
    const auto reader = [&newest](const std::string& includePath, std::string& includeText) {
        if (!ReadWholeFile(includePath, includeText))
            return false;
        newest = std::max(newest, os::FileWriteTime(includePath));
        return true;
    };
    // Run only for its calls to the reader, which raise newest; the expanded text is thrown away.
    // An include that can't be read does not count.
    gpu::EffectPreprocessor::ExpandIncludes(text, path, reader, nullptr);
    return newest;
}

} // namespace

API3DEffect::API3DEffect(const StringA& sName, const EffectMacroList* pMacros) : m_sName(sName)
{
    if (pMacros)
        m_Macros = *pMacros;
}

// Expands the includes of a source into text. A missing file is not an error here: it gives empty
// text and true, while a failed include logs, empties the text and gives false.
bool API3DEffect::ReadEffectSource(std::string& text, const StringA& sPath)
{
    const std::string path(sPath.View());
    if (!ReadWholeFile(path, text)) {
        text.clear();
        return true;
    }
    std::string error;
    if (!gpu::EffectPreprocessor::ExpandIncludes(text, path, ReadWholeFile, &error)) {
        Logger::Instance().Log(Logger::Error, "API\\Effect", __LINE__, "Effect include error in %s: %s",
                               path.c_str(), error.c_str());
        text.clear();
        return false;
    }
    return true;
}

// Returns 0 when no effect could be loaded and 2 otherwise, whether or not a declaration was
// filled.
int API3DEffect::LoadFromFile(API3DEffect& effect, const EffectFiles& files)
{
    const uint64_t sourceTime = NewestSourceTime(std::string(files.sSource.View()));
    const uint64_t compiledTime = os::FileWriteTime(files.sCompiled.View());
    int32_t result = -1;
    // Build from source if the compiled file is missing or older. With the source at 100, an
    // include at 300 and the compiled file at 200, sourceTime is 300 and the effect is rebuilt.
    // With neither file present, result stays -1.
    if (sourceTime && (!compiledTime || compiledTime < sourceTime)) {
        result = effect.Load(files.sSource, files.sCompiled);
    } else if (compiledTime) {
        result = effect.LoadCompiled(files.sCompiled);
        if (result < 0 && sourceTime) // a damaged compiled file is rebuilt from its source
            result = effect.Load(files.sSource, files.sCompiled);
    }
    if (result < 0)
        return 0;
    effect.m_pDecl = effect.CreateDeclaration();
    const uint64_t declTime = os::FileWriteTime(files.sDeclaration.View());
    // Read again rather than reusing compiledTime, because the load above may have written a new
    // compiled file; a declaration older than that is not used.
    const uint64_t builtTime = os::FileWriteTime(files.sCompiled.View());
    const bool cached = declTime && declTime >= builtTime &&
                        effect.m_pDecl->LoadCache(&effect, files.sDeclaration);
    // The slower path needs the source; with only a compiled file and no valid cache, the
    // declaration stays as created.
    if (!cached && sourceTime)
        effect.m_pDecl->LoadFromSource(&effect, files.sSource, files.sDeclaration);
    return 2;
}

void API3DEffect::BuildTechniqueRecord(TechniqueRecord& record, API3DEffect& effect, API3DHANDLE hTechnique)
{
    record.m_hTechnique = hTechnique;
    record.m_pEffect = &effect;
    effect.GetTechniqueDesc(hTechnique, record.m_Desc);
    // The description must be fetched first, as its pass count sizes this array.
    record.m_Passes.SetSize(record.m_Desc.Passes, false);
    for (uint32_t i = 0; i < record.m_Desc.Passes; ++i)
        effect.BuildPassRecord(record.m_Passes[i], hTechnique, i);
    // Only the first annotation is looked at, and it is kept only if it reads as a string.
    if (record.m_Desc.Annotations > 0) {
        const API3DHANDLE hAnnotation = effect.GetAnnotation(hTechnique, 0);
        StringA text;
        if (hAnnotation.IsValid() && effect.GetString(hAnnotation, text))
            record.m_sAnnotation = text;
    }
    // Emitted last, so that handlers receive a record whose description, passes and annotation are
    // already filled.
    API3DSemantic::s_sigBindSemantics().emit(&effect, &record);
}

// The result points into the effect's own map, so it must not be freed or outlive the effect; null
// when the name is unknown.
TechniqueRecord* API3DEffect::GetTechniqueRecord(API3DEffect& effect, const StringA& sName)
{
    const auto it = effect.m_mapTechniques.find(std::string(sName.View()));
    return it == effect.m_mapTechniques.end() ? nullptr : &it->second;
}

API3DHANDLE API3DEffect::GetUsedParameterByName(API3DEffect& effect, const StringA& sName, API3DHANDLE hTechnique,
                                                API3DHANDLE hParent)
{
    const API3DHANDLE h = effect.GetParameterByName(sName, hParent);
    // A parameter that exists but that the technique does not use is reported as None, just like a
    // missing one.
    return h.IsValid() && effect.IsParameterUsed(h, hTechnique) ? h : API3DHANDLE::None();
}

API3DHANDLE API3DEffect::GetUsedParameterBySemantic(API3DEffect& effect, const char* pszSemantic,
                                                    API3DHANDLE hTechnique, API3DHANDLE hParent)
{
    const API3DHANDLE h = effect.GetParameterBySemantic(pszSemantic, hParent);
    return h.IsValid() && effect.IsParameterUsed(h, hTechnique) ? h : API3DHANDLE::None();
}

// Stores the provider as a bare pointer that ApplyBindings calls without a check, so it must be
// non-null and outlive the record.
void API3DEffect::AddDrawBinding(TechniqueRecord& record, API3DSemantic* pProvider, API3DHANDLE h, uint32_t w0,
                                 uint32_t limit)
{
    record.m_DrawBindings.Add(SemanticBinding{pProvider, h, w0, limit});
}

void API3DEffect::AddBeginBinding(TechniqueRecord& record, API3DSemantic* pProvider, API3DHANDLE h, uint32_t w0,
                                  uint32_t limit)
{
    record.m_BeginBindings.Add(SemanticBinding{pProvider, h, w0, limit});
}

// Runs the begin or draw list of the current technique in the order the bindings were added. Does
// nothing without a current technique; pValues is handed on unchecked, so providers must cope with
// whatever the caller passes.
void API3DEffect::ApplyBindings(bool bBegin, const SemanticValues* pValues)
{
    if (!m_pCurrentTechnique)
        return;
    const ARRAY<SemanticBinding>& list = bBegin ? m_pCurrentTechnique->m_BeginBindings
                                                : m_pCurrentTechnique->m_DrawBindings;
    for (const SemanticBinding& b : list)
        b.pProvider->Apply(*this, b.hParameter, pValues, b.dwWord0, b.dwLimit);
}
