// The companions' share of a person's frame: the hands, the head with its
// eyes and the face, which only a person with a main body has. Each acts
// only when the person has it.
#include "crew/CHumanObject.h"

#include "crew/CExpresser.h"
#include "crew/CHandsController.h"
#include "crew/CHeadController.h"
#include "crew/LookTargetQueue.h"

#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "core/XmlDocument.h"

namespace {

constexpr const char* kHeadFile = "HUMANS\\HeadController.xml";
constexpr const char* kHandsFile = "HUMANS\\HandsController.xml";

void LoadCompanionFile(EdaxStruct& record, const char* pszFile)
{
    // Through the mission's cache: one parse per file and mission. A file
    // that cannot be read leaves the defaults (the open logs why).
    XmlDocument doc(GetGameDataPath() + pszFile, false);
    if (doc.IsOpen())
        record.LoadXml(doc);
}

} // namespace

void CHumanObject::BuildHeadAndHands()
{
    if (!m_pMesh)
        return;
    m_pHeadController = new CHeadController();
    m_pHeadController->BindMesh(m_pMesh);
    LoadCompanionFile(*m_pHeadController, kHeadFile);
    m_pHandsController = new CHandsController(this);
    LoadCompanionFile(*m_pHandsController, kHandsFile);
}

void CHumanObject::StepCompanions(bool bVisible)
{
    const float fStep = CurrentFrame().fStep;
    if (m_pHandsController && m_pHandsController->IsEnabled())
        m_pHandsController->Update(fStep);
    if (bVisible && m_pHeadController && m_pHeadController->IsEnabled())
        m_pHeadController->Update(fStep);
    if (m_pExpresser && m_pExpresser->IsEnabled())
        m_pExpresser->Update();
}

void CHumanObject::EnableCompanions(bool bExpresser, bool bHead)
{
    if (m_pExpresser)
        m_pExpresser->SetEnabled(bExpresser);
    if (m_pHeadController)
        m_pHeadController->SetEnabled(bHead);
}

bool CHumanObject::IsHeadEnabled() const
{
    return m_pHeadController && m_pHeadController->IsEnabled();
}

bool CHumanObject::GetEyePosition(float3& vcOut) const
{
    return GetEyePoint(vcOut);
}

bool CHumanObject::GetEyePoint(float3& vcOut) const
{
    // The eye point is the head controller's head node: a person without a
    // head controller, or one without a head node, has none.
    if (!m_pHeadController || m_pHeadController->GetHeadBone() < 0)
        return false;
    vcOut = m_pHeadController->GetHeadPosition();
    return true;
}

void CHumanObject::TurnHeadToTarget()
{
    if (m_pHeadController && m_pHeadController->IsEnabled() && m_pLookTargets)
        m_pHeadController->LookAt(m_pLookTargets->GetCurrent());
}

void CHumanObject::OnCompanionsDeath()
{
    if (m_pExpresser)
        m_pExpresser->OnDeath();
    if (m_pHeadController)
        m_pHeadController->DisableAim();
    if (m_pHandsController)
        m_pHandsController->Stop();
}

int32_t CHumanObject::PointOut(CAbstract3DObject* pObject, float fSeconds)
{
    // A person without hands controller does nothing.
    return m_pHandsController && pObject ? m_pHandsController->PointAt(pObject, fSeconds) : 0;
}

int32_t CHumanObject::PointOut(const float3& vcPoint, float fSeconds)
{
    (void)vcPoint;
    (void)fSeconds;
    return 0;
}

void CHumanObject::ReleaseHead() noexcept
{
    delete m_pHeadController;
    m_pHeadController = nullptr;
}

void CHumanObject::ReleaseHands() noexcept
{
    delete m_pHandsController;
    m_pHandsController = nullptr;
}
