/*
 * Plain records that tie a technique to its passes and to the providers that fill its parameters,
 * split into bindings applied per draw and bindings applied at begin.
 */
#pragma once
// What an effect keeps per valid technique: its passes with their shader
// semantics, and the shader-constant providers bound to it.

#include "core/Array.h"
#include "core/StringA.h"
#include "render/API3DHandle.h"

class API3DEffect;
class API3DSemantic;

struct SemanticBinding {
    // A plain pointer that owns nothing: the provider has to outlive the record.
    API3DSemantic* pProvider = nullptr;
    API3DHANDLE hParameter;
    uint32_t dwWord0 = 0;
    // The most elements the effect accepts, such as lights or matrices; 0 where a provider has no
    // limit.
    uint32_t dwLimit = 0;
};

struct ShaderSemantic {
    uint32_t Usage = 0;
    uint32_t UsageIndex = 0;
};

struct PassDesc {
    StringA Name;
    uint32_t Annotations = 0;
};

struct PassRecord {
    API3DHANDLE hPass;
    PassDesc Desc;
    ARRAY<ShaderSemantic> VertexInputs;
    ARRAY<ShaderSemantic> VertexOutputs;
    ARRAY<ShaderSemantic> PixelInputs;
    ARRAY<ShaderSemantic> VertexOutputs2;
};

struct TechniqueDesc {
    StringA Name;
    uint32_t Passes = 0;
    uint32_t Annotations = 0;
};

struct TechniqueRecord {
    API3DHANDLE m_hTechnique;
    TechniqueDesc m_Desc;
    // Not owned either.
    API3DEffect* m_pEffect = nullptr;
    StringA m_sAnnotation;
    ARRAY<PassRecord> m_Passes;
    ARRAY<SemanticBinding> m_DrawBindings;
    ARRAY<SemanticBinding> m_BeginBindings;
};
