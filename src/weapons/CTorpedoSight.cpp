/*
 * Loads a cabin sight from its record, binds it to the high-detail mesh and animates it while it
 * is focused. Transfer reads the fields; LoadXml then creates the meshes, clamps the dials and
 * calls UseMesh, which resolves locator names to the node indices used later. In a focused Update
 * the solution comes first, the dials step toward their targets, the constraints turn nodes to
 * face each other, and the sight line is laid last. HUD, camera and marker requests go through the
 * replaceable TorpedoSightSeam, and the tracked target is shared through g_pTorpedoSightTarget.
 */
#include "weapons/CTorpedoSight.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/Matrix.h"
#include "core/XmlDocument.h"
#include "edax/RecordField.h"
#include "naval/CNavalComponent.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "scene/SceneObjectRegistry.h"
#include "weapons/TorpedoSightSeam.h"
#include "world/CGameObject.h"
#include "world/ItemFactoryTable.h"

#include <algorithm>
#include <cmath>

const char CTorpedoSight::TYPEID[] = "";

ObjectPtr g_pTorpedoSightTarget;

namespace torpedosight {

constexpr float kRadiansPerDegree = 0.01745328f;
// Documents of vessels loaded in low detail carry this transfer mark.
constexpr uint32_t kLowDetailMark = 4;

TorpedoSightSeam g_defaultSeam;
TorpedoSightSeam* g_pSeam = nullptr;

// The vector scaled to unit length; a zero vector stays zero.
float3 Unit(const float3& v)
{
    const float fLength = std::sqrt(LengthSq(v));
    return fLength > 0.0f ? v * (1.0f / std::max(fLength, 1e-20f)) : float3{};
}

// Axis 2 lands in the default branch; NodeMatrix, the caller here, rejects larger values
// beforehand.
float3x3 AxisRotation(uint32_t dwAxis, float fRadians)
{
    switch (dwAxis) {
    case 0:
        return MatrixRotationX3x3(fRadians);
    case 1:
        return MatrixRotationY3x3(fRadians);
    default:
        return MatrixRotationZ3x3(fRadians);
    }
}

// An empty name still yields a game object, built on a null scene object. The caller owns the
// result and lets go of it through Release.
CGameObject* MakeMesh(const StringA& sFile)
{
    return new CGameObject(sFile.IsEmpty() ? nullptr : GetSceneObject(sFile.c_str()));
}

} // namespace torpedosight

// Keeps a bare pointer without taking ownership, so the seam must outlive its registration.
// Passing null brings the default seam back.
void TorpedoSightSeam::Register(TorpedoSightSeam* pSeam) noexcept
{
    torpedosight::g_pSeam = pSeam;
}

TorpedoSightSeam& TorpedoSightSeam::Get() noexcept
{
    return torpedosight::g_pSeam ? *torpedosight::g_pSeam : torpedosight::g_defaultSeam;
}

// ---- dials ---------------------------------------------------------------------

void CTorpedoSight::ControlParameter::Transfer(EdaxArchive& ar)
{
    RecordField(ar, current_seed, "current_seed");
    // The torpedo dial starts at 20 unless its record says otherwise.
    RecordField(ar, target_seed, "target_seed", EDAX_F_KEEP);
    RecordField(ar, min_seed, "min_seed");
    RecordField(ar, max_seed, "max_seed");
    RecordField(ar, change_speed, "change_speed");
    RecordField(ar, locator, "locator");
    RecordField(ar, min_locator_transform, "min_locator_transform");
    RecordField(ar, max_locator_transform, "max_locator_transform");
    RecordField(ar, exp, "exp");
    RecordField(ar, transform_type, "transform_type");
    RecordField(ar, transform_axis, "transform_axis");
}

// The minimum is applied before the maximum, so the maximum wins if a record has them reversed:
// with min 10 and max 5, a value of 7 is raised to 10 and then lowered to 5.
bool CTorpedoSight::ControlParameter::SetTargetSeed(float fValue)
{
    target_seed = fValue;
    bool bBound = false;
    if (target_seed < min_seed) {
        target_seed = min_seed;
        bBound = true;
    }
    if (target_seed > max_seed) {
        target_seed = max_seed;
        bBound = true;
    }
    return bBound;
}

void CTorpedoSight::ControlParameter::ClampSeeds()
{
    SetTargetSeed(target_seed);
    current_seed = std::min(std::max(current_seed, min_seed), max_seed);
}

// Looks the node up by name once, so Update can work with the index. It must run again whenever
// the displayed mesh changes; a null mesh leaves the index at -1 and the dial then only moves its
// seed.
void CTorpedoSight::ControlParameter::Bind(CGameObject* pMesh)
{
    m_pMesh = pMesh;
    m_iLocator = pMesh ? pMesh->FindNode(locator) : -1;
    // An index of 0 or more implies a non-null mesh, which makes the dereference valid. The
    // translation is kept because NodeMatrix builds the whole local matrix anew and would
    // otherwise lose the node's position.
    if (m_bCapture && m_iLocator >= 0 && uint32_t(m_iLocator) < pMesh->GetNodeLocals().GetSize())
        m_vRestTranslation = pMesh->GetNodeLocals()[uint32_t(m_iLocator)].Translation();
}

// The value of exp serves only as a switch: 0 selects the linear scale, anything else the
// reciprocal one.
float CTorpedoSight::ControlParameter::Scale() const
{
    if (std::fabs(min_seed - max_seed) < 0.000001f)
        return 0.5f;
    // The reciprocal scale needs seeds away from 0; the linear one stands in.
    if (exp == 0.0f || min_seed == 0.0f || max_seed == 0.0f || current_seed == 0.0f)
        return (current_seed - min_seed) / (max_seed - min_seed);
    // With min 100, max 400 and current 200 this is (0.005 - 0.01) * 40000 / -300, about 0.67,
    // where the linear scale would give 0.33. The low end of the range therefore takes up more of
    // the dial.
    return (1.0f / current_seed - 1.0f / min_seed) * (max_seed * min_seed) / (min_seed - max_seed);
}

float4x3 CTorpedoSight::ControlParameter::NodeMatrix(float fValue) const
{
    if (transform_axis > 2 || transform_type > 1)
        return float4x3{};
    // Type 0 slides the node: the value replaces the chosen component of the rest translation and
    // is not added to it. Type 1 rotates about the axis by a value in degrees and keeps the rest
    // translation.
    if (transform_type == 0) {
        float3 t = m_vRestTranslation;
        (transform_axis == 0 ? t.x : transform_axis == 1 ? t.y : t.z) = fValue;
        return float4x3(float3x3::Identity(), t);
    }
    return float4x3(torpedosight::AxisRotation(transform_axis, fValue * torpedosight::kRadiansPerDegree),
                    m_vRestTranslation);
}

// Moves the seed by at most change_speed * fStep and lands exactly on the target once it is within
// reach, so it does not overshoot. At speed 5 and a step of 0.1, a seed of 0 heading for 20 goes
// to 0.5.
void CTorpedoSight::ControlParameter::Update(float fStep)
{
    const float d = target_seed - current_seed;
    const float fReach = change_speed * fStep;
    if (fReach >= std::fabs(d))
        current_seed = target_seed;
    else
        current_seed += (d > 0.0f ? fReach : -fReach);
    if (m_iLocator < 0 || !m_pMesh)
        return;
    // Scale maps the seed to a fraction, which then blends the two locator transforms; the maximum
    // transform may be the smaller one, which reverses the dial's travel.
    const float v = min_locator_transform + (max_locator_transform - min_locator_transform) * Scale();
    m_pMesh->SetNodeLocal(m_iLocator, NodeMatrix(v));
}

// ---- look-at constraints -----------------------------------------------------------

void CTorpedoSight::Constraint::Transfer(EdaxArchive& ar)
{
    RecordField(ar, leading_locator, "leading_locator");
    RecordField(ar, driven_locator, "driven_locator");
    RecordField(ar, driven_axis, "driven_axis");
    RecordField(ar, axis_direction, "axis_direction");
}

void CTorpedoSight::Constraint::Bind(CGameObject* pMesh)
{
    m_pMesh = pMesh;
    m_iLeading = pMesh ? pMesh->FindNode(leading_locator) : -1;
    m_iDriven = pMesh ? pMesh->FindNode(driven_locator) : -1;
}

// Expects a as a horizontal unit vector. The rows are filled cyclically from the driven axis,
// which keeps the handedness the same for each choice of axis. For a = (1, 0, 0) and axis 0, c is
// (0, 0, 1) and up is (0, 1, 0), giving the identity.
float3x3 CTorpedoSight::Constraint::Frame(const float3& a, uint32_t dwDrivenAxis)
{
    const float3 c = torpedosight::Unit(Cross(a, float3{0.0f, 1.0f, 0.0f}));
    const float3 up = torpedosight::Unit(Cross(c, a));
    float3x3 m;
    const uint32_t i = dwDrivenAxis % 3;
    m.SetRow(int(i), a);
    m.SetRow(int((i + 1) % 3), up);
    m.SetRow(int((i + 2) % 3), c);
    return m;
}

void CTorpedoSight::Constraint::Update()
{
    if (!m_pMesh || m_iDriven < 0)
        return;
    const ARRAY<float4x3>& objects = m_pMesh->GetNodeObjects();
    const ARRAY<float4x3>& locals = m_pMesh->GetNodeLocals();
    const uint32_t dwDriven = uint32_t(m_iDriven);
    if (dwDriven >= objects.GetSize() || dwDriven >= locals.GetSize())
        return;
    // Without a usable leading node the driven node faces the origin of the mesh's object space.
    const float3 L = m_iLeading >= 0 && uint32_t(m_iLeading) < objects.GetSize()
                         ? objects[uint32_t(m_iLeading)].Translation()
                         : float3{};
    const float3 D = objects[dwDriven].Translation();
    const float s = axis_direction == 0 ? 1.0f : -1.0f;
    // Dropping the height difference keeps the turn about the vertical. Any axis_direction other
    // than 0 points the axis away from the leading node.
    const float3 a = torpedosight::Unit(float3{(L.x - D.x) * s, 0.0f, (L.z - D.z) * s});
    m_pMesh->SetNodeLocal(m_iDriven, float4x3(Frame(a, driven_axis), locals[dwDriven].Translation()));
    // Refreshes the object matrices at once, because the next constraint reads its positions from
    // them.
    m_pMesh->UpdateNodeObjects();
}

// ---- the sight -----------------------------------------------------------------------

void CTorpedoSight::RegisterKind()
{
    // A cabin that is not a CNavalComponent gives the sight a null owner, which Update checks for
    // before using it.
    NavalCabinItems().Register("torpedo_sight", [](EdaxStruct& cabin) -> EdaxStruct* {
        auto* pCabin = dynamic_cast<CNavalComponent*>(&cabin);
        return new CTorpedoSight(pCabin ? pCabin->GetOwner() : nullptr);
    });
}

CTorpedoSight::CTorpedoSight(CNavalObject* pOwnerNaval) : m_pOwnerNaval(pOwnerNaval)
{
    m_pTypeId = TYPEID;
    // Set ahead of loading so that a record without target_seed keeps it; LoadXml later clamps it
    // into the dial's range.
    torpedo_velocity.target_seed = 20.0f;
}

// After a Release both pointers are null and nothing is left to do here. A mesh still attached to
// the sight is skipped.
CTorpedoSight::~CTorpedoSight()
{
    // Meshes a Release did not let go of (a sight deleted outright).
    for (CGameObject* pMesh : {m_pHiPolyMesh, m_pLoPolyMesh})
        if (pMesh && pMesh->GetParent() != this)
            pMesh->Release();
}

// Out-of-range indices are clamped: -1 gives target_course and 9 gives torpedo_pointer. The table
// order is the one scripts and the loops over kDialCount rely on.
CTorpedoSight::ControlParameter& CTorpedoSight::Dial(int i) noexcept
{
    static constexpr ControlParameter CTorpedoSight::*kDials[kDialCount] = {
        &CTorpedoSight::target_course, &CTorpedoSight::target_velocity, &CTorpedoSight::target_distance,
        &CTorpedoSight::torpedo_velocity, &CTorpedoSight::torpedo_pointer};
    return this->*kDials[std::clamp(i, 0, kDialCount - 1)];
}

// The cast is unchecked, so m_target must only ever be given a CAbstractInteractiveObject.
CAbstractInteractiveObject* CTorpedoSight::GetTarget() const
{
    return static_cast<CAbstractInteractiveObject*>(m_target.Get());
}

void CTorpedoSight::Release()
{
    // The displayed mesh is one of the two released below, so it is detached and forgotten first.
    // Clearing the pointers afterwards keeps the destructor from releasing them a second time.
    if (m_pMesh)
        m_pMesh->DetachFromParent();
    m_pMesh = nullptr;
    for (CGameObject** ppMesh : {&m_pHiPolyMesh, &m_pLoPolyMesh}) {
        if (*ppMesh)
            (*ppMesh)->Release();
        *ppMesh = nullptr;
    }
    TorpedoSightSeam::Get().ReleaseTargetMarker(*this);
    // The shared target is cleared only if it is this sight's own, so one published by another
    // sight survives.
    if (m_bFocus && g_pTorpedoSightTarget.Get() == GetTarget())
        g_pTorpedoSightTarget.Reset();
    CAbstractInteractiveObject::Release();
}

void CTorpedoSight::Transfer(EdaxArchive& ar)
{
    CAbstractInteractiveObject::Transfer(ar);
    RecordField(ar, lopoly_mesh, "lopoly_mesh");
    // In low detail hipoly_mesh is not read. LoadXml then creates no high-detail mesh, and UseMesh
    // leaves the sight without a displayed one.
    const XmlDocument* pDoc = ar.GetDocument();
    if (!pDoc || !(pDoc->GetTransferArg() & torpedosight::kLowDetailMark))
        RecordField(ar, hipoly_mesh, "hipoly_mesh");
    RecordField(ar, sight_locator, "sight_locator");
    RecordField(ar, foresight_locator, "foresight_locator");
    RecordField(ar, camera_locator, "camera_locator");
    RecordField(ar, static_cast<EdaxStruct&>(target_course), "target_course");
    RecordField(ar, static_cast<EdaxStruct&>(target_velocity), "target_velocity");
    RecordField(ar, static_cast<EdaxStruct&>(target_distance), "target_distance");
    RecordField(ar, static_cast<EdaxStruct&>(torpedo_velocity), "torpedo_velocity");
    RecordField(ar, static_cast<EdaxStruct&>(torpedo_pointer), "torpedo_pointer");
    RecordField(ar, constraint, "constraint");
    RecordField(ar, is_binocular, "is_binocular");
    RecordField(ar, camera_view_angle, "camera_view_angle");
}

// The base class loads first, since the mesh names and dial ranges used below come from the
// record. Meshes from an earlier load are released before new ones replace them.
void CTorpedoSight::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    for (CGameObject* pMesh : {m_pHiPolyMesh, m_pLoPolyMesh})
        if (pMesh)
            pMesh->Release();
    m_pMesh = nullptr;
    m_pHiPolyMesh = hipoly_mesh.IsEmpty() ? nullptr : torpedosight::MakeMesh(hipoly_mesh);
    m_pLoPolyMesh = torpedosight::MakeMesh(lopoly_mesh);
    // A record may hold seeds outside its own range, so both are pulled in before the first frame.
    for (int i = 0; i < kDialCount; ++i)
        Dial(i).ClampSeeds();
    UseMesh();
    if (camera_view_angle <= 0.0f)
        camera_view_angle = 180.0f;
    m_bMarkerShown = false;
    m_pszMarkerImage = nullptr;
}

void CTorpedoSight::UseMesh()
{
    if (m_pMesh && m_pMesh->GetParent())
        m_pMesh->DetachFromParent();
    // The low-detail mesh is never chosen here. Binding goes ahead even with a null mesh, so that
    // dials and constraints drop pointers and indices belonging to the previous one.
    m_pMesh = m_pHiPolyMesh;
    for (int i = 0; i < kDialCount; ++i)
        Dial(i).Bind(m_pMesh);
    for (uint32_t i = constraint.GetSize(); i-- > 0;)
        constraint[i].Bind(m_pMesh);
    m_iSightNode = m_iForesightNode = m_iCameraNode = -1;
    if (!m_pMesh)
        return;
    AttachChild(m_pMesh);
    m_iSightNode = m_pMesh->FindNode(sight_locator);
    m_iForesightNode = m_pMesh->FindNode(foresight_locator);
    m_iCameraNode = m_pMesh->FindNode(camera_locator);
}

CAbstract3DObject* CTorpedoSight::GetCameraObject() const
{
    return m_pMesh;
}

// In zoom mode the camera sits on the node that ApplySightLine realigns every focused frame.
StringA CTorpedoSight::GetCameraLocator() const
{
    return m_bZoomMode ? sight_locator : camera_locator;
}

int32_t CTorpedoSight::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    if (is_binocular)
        return 0;
    return CAbstractInteractiveObject::AddToRenderCycle(camera, nVisibility, nLod);
}

// Coming back into view restores drawing only at detail level 0; at coarser levels the flag keeps
// the value OnLodChanged gave it.
void CTorpedoSight::OnVisibilityChanged()
{
    if (!m_bInFrustrum)
        m_bOmitAddToRenderCycle = 1;
    else if (m_curLodLevel == 0)
        m_bOmitAddToRenderCycle = 0;
}

void CTorpedoSight::OnLodChanged(uint32_t dwOld, uint32_t dwNew)
{
    (void)dwOld;
    m_bOmitAddToRenderCycle = dwNew >= 1 ? 1 : 0;
}

// Setting m_pLastTarget to 1, which is no valid object address, makes the message step treat the
// target as changed. The seam is told of the new context for every kind of sight, but the overlay
// and fixed camera concern binoculars only.
void CTorpedoSight::SetFocus(bool bOn)
{
    m_pLastTarget = 1;
    CAbstractInteractiveObject::SetFocus(bOn);
    TorpedoSightSeam& seam = TorpedoSightSeam::Get();
    seam.SetSightContext(bOn);
    if (!bOn && g_pTorpedoSightTarget.Get() && g_pTorpedoSightTarget.Get() == GetTarget())
        g_pTorpedoSightTarget.Reset();
    if (!is_binocular)
        return;
    seam.ShowBinocularImage(*this, bOn);
    if (bOn)
        seam.SetFixedCameraPolicy(*this, float3{});
}

void CTorpedoSight::setZoomMode(bool bZoom)
{
    m_bZoomMode = bZoom;
    m_pLastTarget = 1;
}

bool CTorpedoSight::Update(const float4x3& mParentWorld)
{
    m_mxWorld = m_mxLocal * mParentWorld;
    // The solution sets the dials' targets, so it precedes their step. The constraints follow and
    // run from last to first.
    if (m_bFocus && m_pMesh) {
        UpdateSolution();
        const float fStep = CurrentFrame().fStep;
        for (int i = 0; i < kDialCount; ++i)
            Dial(i).Update(fStep);
        for (uint32_t i = constraint.GetSize(); i-- > 0;)
            constraint[i].Update();
    }
    CAbstract3DObject::Update(mParentWorld);
    // Cleared every frame, so an unfocused sight reports zero vectors instead of its last
    // solution.
    m_vAimDirection = float3{};
    m_vInterceptPoint = float3{};
    if (m_bFocus) {
        if (m_pMesh) {
            ApplySightLine();
            ComputeIntercept();
        }
        // Leaving the normal view ends the focus, first on the owner's subfocused object and then
        // on the sight itself.
        if (TorpedoSightSeam::Get().GetHudMode() != TorpedoSightSeam::kViewNormal) {
            if (auto* pSub = m_pOwnerNaval ? dynamic_cast<CAbstractInteractiveObject*>(
                                                 m_pOwnerNaval->GetSubfocusedObject())
                                           : nullptr)
                pSub->SetFocus(false);
            SetFocus(false);
        }
    }
    // Runs without focus as well, so the refresh requested by a SetFocus(false) just above is
    // handled in the same frame.
    UpdateMessages();
    return true;
}

// Overwrites the sight node's object matrix, not its local one, so it has to come after the
// constraints have refreshed the object matrices.
void CTorpedoSight::ApplySightLine()
{
    const ARRAY<float4x3>& objects = m_pMesh->GetNodeObjects();
    if (m_iSightNode < 0 || m_iForesightNode < 0 || uint32_t(m_iSightNode) >= objects.GetSize() ||
        uint32_t(m_iForesightNode) >= objects.GetSize())
        return;
    const float4x3& mSight = objects[uint32_t(m_iSightNode)];
    const float3 S = mSight.Translation();
    const float3 F = objects[uint32_t(m_iForesightNode)].Translation();
    // The eye sits 0.11 units behind the rear sight on the line through both sights. With the rear
    // sight at the origin and the front one at (0, 0, -1), P is (0, 0, 0.11).
    const float3 P = S - torpedosight::Unit(F - S) * 0.11f;
    // Z points from the front sight back to the eye, so the view runs along -Z. X and Z are
    // perpendicular unit vectors, which is why Y needs no scaling.
    const float3 Z = torpedosight::Unit(P - F);
    const float3 X = torpedosight::Unit(Cross(mSight.Row(1), Z));
    const float3 Y = Cross(Z, X);
    m_pMesh->SetNodeObject(m_iSightNode, float4x3(X, Y, Z, P));
}
