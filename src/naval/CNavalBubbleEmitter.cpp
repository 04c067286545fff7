/*
 * Hangs a row of particle emitters on a hull part and switches them as one. Transfer carries the
 * effect name, the locator pattern and its range; LoadXml works from those fields, turning the
 * range into names and creating and attaching the emitters, and leaves the row stopped until
 * Start. The hull part's tree holds the emitters, so m_emitters keeps handles that can turn null,
 * and Start, Stop and ReleaseEmitters test each one before use.
 */
#include "naval/CNavalBubbleEmitter.h"

#include "config/FrameValues.h"
#include "config/ISceneRoot.h"
#include "core/Logger.h"
#include "core/NumberPattern.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleServices.h"
#include "world/CGameObject.h"

namespace bubbleemitter {

constexpr const char* kBubbleLog = "OBJECTS\\NAVAL\\NavalBubbleEmitter";

EdaxStruct* CreateBubbleEmitter(CNavalObject& owner)
{
    return new CNavalBubbleEmitter(&owner);
}

} // namespace bubbleemitter

const char CNavalBubbleEmitter::TYPEID[] = "CNavalBubbleEmitter::TYPEID";

CNavalBubbleEmitter::CNavalBubbleEmitter(CNavalObject* pOwner) : CNavalInteractiveComponent(pOwner)
{
    m_pTypeId = TYPEID;
}

CNavalBubbleEmitter::~CNavalBubbleEmitter()
{
    // The emitters hang under the hull part and not under this component, so without this they
    // would stay in its tree.
    ReleaseEmitters();
}

void CNavalBubbleEmitter::RegisterKind()
{
    CNavalObject::RegisterItem("bubble_emitter", &bubbleemitter::CreateBubbleEmitter);
}

void CNavalBubbleEmitter::Transfer(EdaxArchive& ar)
{
    CNavalInteractiveComponent::Transfer(ar);
    RecordField(ar, m_sEmitter, "emitter");
    RecordField(ar, m_sLocatorSequence, "locator_sequence");
    RecordField(ar, m_dwFirstLocator, "first_locator_index");
    RecordField(ar, m_dwLastLocator, "last_locator_index");
}

ARRAY<StringA> CNavalBubbleEmitter::LocatorNames(const StringA& sPattern, uint32_t dwFirst, uint32_t dwLast)
{
    // The range counts from one and the pattern's numbers from zero: 1..3 with "bubble_%02d" gives
    // bubble_00, bubble_01 and bubble_02. The default range 1..0 and a reversed one such as 3..2
    // give no names.
    ARRAY<StringA> names;
    // Unsigned on purpose: a first index of 0 starts past every last one.
    for (uint32_t i = dwFirst - 1; i < dwLast; ++i) {
        // Tested before adding, so a range of exactly 256 passes without a warning, while 1..300
        // keeps numbers 0 to 255 and stops.
        if (names.GetSize() >= kMaxEmitters) {
            Logger::Instance().Log(Logger::Warning, bubbleemitter::kBubbleLog, __LINE__,
                                   "Bubble locators %u..%u: only the first %u get emitters", dwFirst, dwLast,
                                   kMaxEmitters);
            break;
        }
        StringA sName;
        // One refused number drops the names gathered so far, so a bad pattern never yields part
        // of a row.
        if (!FormatNumberPattern(sPattern.c_str(), static_cast<int>(i), sName, "bubble locator sequence"))
            return {};
        names.Add(sName);
    }
    return names;
}

void CNavalBubbleEmitter::LoadXml(XmlDocument& doc)
{
    CNavalInteractiveComponent::LoadXml(doc);
    // A repeated load must not leave the old row hanging beside the new one.
    ReleaseEmitters();
    m_bStopped = true;
    CAbstract3DObject* pPart = m_pOwner ? m_pOwner->GetHullPartObject(m_dwHullPart) : nullptr;
    if (!pPart) {
        Logger::Instance().Log(Logger::Warning, bubbleemitter::kBubbleLog, __LINE__,
                               "Bubble emitter '%s' names hull part %u, which the vessel lacks: it makes no bubbles",
                               m_sComponentName.c_str(), m_dwHullPart);
        return;
    }
    const ARRAY<StringA> names = LocatorNames(m_sLocatorSequence, m_dwFirstLocator, m_dwLastLocator);
    ParticleServices& particles = ParticleServices::Get();
    // An empty name list skips the lookup and its warning; the load then ends quietly without
    // emitters.
    const ParticleEffectDesc* pEffect = names.GetSize() > 0 ? particles.FindEffect(m_sEmitter) : nullptr;
    if (names.GetSize() > 0 && !pEffect)
        Logger::Instance().Log(Logger::Warning, bubbleemitter::kBubbleLog, __LINE__, "Bubble emitter '%s': no particle effect '%s'",
                               m_sComponentName.c_str(), m_sEmitter.c_str());
    if (!pEffect)
        return;
    auto* pRoot = dynamic_cast<CAbstract3DObject*>(CurrentFrame().pRoot);
    auto* pGame = dynamic_cast<CGameObject*>(pPart);
    for (const StringA& sLocator : names) {
        // An emitter that cannot be made leaves no gap in m_emitters, so an emitter's index can be
        // lower than its locator's place in names.
        CParticleEmitter* pEmitter = particles.CreateEmitter(pRoot, pEffect, 0);
        if (!pEmitter)
            continue;
        // Made running by the particle system: nothing emits before Start.
        pEmitter->Stop();
        m_emitters.emplace_back(pEmitter);
        // A part that is no CGameObject, or that lacks the locator, still gets the emitter,
        // attached to the part itself.
        const int nNode = pGame ? pGame->FindNode(sLocator) : -1;
        if (pGame && nNode >= 0)
            pGame->AttachChildToLocatorId(pEmitter, nNode);
        else
            pPart->AttachChild(pEmitter);
    }
}

CParticleEmitter* CNavalBubbleEmitter::GetEmitter(uint32_t dwIndex) const
{
    // The downcast holds because LoadXml puts nothing but CParticleEmitter objects in the list.
    return dwIndex < m_emitters.size() ? static_cast<CParticleEmitter*>(m_emitters[dwIndex].Get()) : nullptr;
}

void CNavalBubbleEmitter::Start()
{
    m_bStopped = false;
    // Read once, so the whole row starts at the same game time.
    const float fNow = CurrentFrame().fGameTime;
    for (uint32_t i = 0; i < GetEmitterCount(); ++i)
        if (CParticleEmitter* pEmitter = GetEmitter(i))
            pEmitter->Start(fNow, CParticleEmitter::kEndless, false);
}

void CNavalBubbleEmitter::Stop()
{
    m_bStopped = true;
    for (uint32_t i = 0; i < GetEmitterCount(); ++i)
        if (CParticleEmitter* pEmitter = GetEmitter(i))
            pEmitter->Stop();
}

void CNavalBubbleEmitter::ReleaseEmitters()
{
    for (ObjectPtr& emitter : m_emitters)
        if (CAbstract3DObject* pEmitter = emitter.Get())
            pEmitter->Release();
    m_emitters.clear();
}
