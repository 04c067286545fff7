/*
 * Ties each provider to the shared registry for its whole life: construction connects it, an
 * emission makes it try to bind to the new record, and destruction disconnects it.
 */
#include "render/API3DSemantic.h"

#include "render/API3DEffect.h"

API3DSemantic::API3DSemantic()
{
    m_Registration = s_sigBindSemantics().connect([this](API3DEffect* pEffect, TechniqueRecord* pRecord) {
        if (pEffect && pRecord)
            Bind(*pEffect, *pRecord);
    });
}

API3DSemantic::~API3DSemantic() { m_Registration.disconnect(); }

bool API3DSemantic::Bind(API3DEffect& effect, TechniqueRecord& record)
{
    const API3DHANDLE h = API3DEffect::GetUsedParameterByName(effect, m_sName, record.m_hTechnique);
    if (!h.IsValid())
        return false;
    API3DEffect::AddDrawBinding(record, this, h, 0, 0);
    return true;
}

API3DSemantic::Registry& API3DSemantic::s_sigBindSemantics()
{
    // Built on first use, so a provider with static storage can register whatever the
    // initialisation order.
    static Registry s_registry;
    return s_registry;
}
