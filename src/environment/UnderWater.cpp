// The underwater view: its record, the fog and the floor, the dive and
// surface switching per camera kind, and the drawn layers' common part.
#include "environment/UnderWater.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "edax/EdaxTransport.h"
#include "edax/MemberKey.h"
#include "environment/QuadSubset.h"
#include "environment/WeatherObject.h"
#include "render/API3DEffect.h"
#include "render/API3DMaterial.h"
#include "render/CAPID3D.h"
#include "render/SemanticValues.h"
#include "render/TextureLoadParams.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "view/CCamera.h"
#include "water/WaterObject.h"

namespace underwater {

// A fog or floor object: a game object over a file mesh whose first subset
// carries the values the effect reads.
class ValuesObject : public CGameObject {
public:
    explicit ValuesObject(CSceneObject* pMesh) : CGameObject(pMesh) {}

    // Empty slots on the first subset, filled while drawing.
    void AddSlots(std::initializer_list<std::pair<const char*, uint32_t>> slots)
    {
        // A mesh without subsets gets no slots, and SetSlot then ignores its calls, so such an
        // object still draws without values.
        if (m_aSubsets.IsEmpty())
            return;
        for (const auto& [pszName, nCount] : slots) {
            // Slots are found again by position, not by name, so the order of this list has to
            // match the enum that SetSlot is called with.
            NamedFloatArray& channel = *m_aSubsets[0].m_aChannels.AddNew();
            channel.m_sName = pszName;
            // The size is fixed here once; SetSlot copies at most this many floats and never grows
            // the array.
            channel.m_Values.SetSize(nCount);
        }
    }
    // The values of a slot added before; a frame allocates nothing.
    void SetSlot(uint32_t nSlot, const float* pValues, uint32_t nCount)
    {
        // A slot number past those added is ignored, which also covers an object whose mesh had no
        // subset when the slots were added.
        if (m_aSubsets.IsEmpty() || nSlot >= m_aSubsets[0].m_aChannels.GetSize())
            return;
        ARRAY<float>& values = m_aSubsets[0].m_aChannels[nSlot].m_Values;
        // The shorter of the two counts wins, so a caller passing four floats to a slot of one
        // writes just the first.
        for (uint32_t i = 0; i < nCount && i < values.GetSize(); ++i)
            values[i] = pValues[i];
    }
    void SetTexture(const RefPtr<API3DBaseTexture>& pTexture)
    {
        if (m_aSubsets.IsEmpty())
            return;
        // The list is emptied first so that the given texture becomes the only one. A null texture
        // is added too and still takes the first place.
        m_aSubsets[0].m_aTextures.SetSize(0);
        m_aSubsets[0].m_aTextures.Add(pTexture);
    }
    void SetTranslation(const float3& t)
    {
        // Local and world matrix both get the offset, so neither keeps the position of an earlier
        // frame.
        m_mxLocal.SetTranslation(t);
        m_mxWorld.SetTranslation(t);
    }
};

// The mesh's levels replaced by one "Default" level: level 0 for main
// passes from distance 0.
void UseSingleDefaultLevel(CSceneObject& mesh)
{
    // The groups are cleared in the mesh that was passed in, not in a copy, so whoever else holds
    // this CSceneObject sees the single level too.
    mesh.m_aLodGroups.SetSize(0);
    LodGroup& group = *mesh.m_aLodGroups.AddNew();
    group.sName = "Default";
    LodBucket& bucket = *group.aBuckets.AddNew();
    // These are the same four low bits that UNDERWATER::AddToRenderCycle tests in the pass flags;
    // a pass with none of them is turned away there.
    bucket.dwMask = 0xF;
    bucket.aSteps.Add(LodStep{0.0f, 0});
}

// Gives up the object's reference and clears the caller's pointer, so a second call does nothing.
void ReleaseObject(CGameObject*& pObject)
{
    if (!pObject)
        return;
    CGameObject* p = pObject;
    // Cleared before Release runs, so code reached from the release already finds the pointer
    // empty.
    pObject = nullptr;
    p->Release();
}

// The mesh with its material redirected and one level; null without it.
ValuesObject* CreateObject(const StringA& sMesh, const char* pszMaterial, const StringA& sTechnique)
{
    // The redirect is registered before the mesh is asked for, so it is already in place if the
    // mesh's material is looked up while loading.
    if (g_pAPI3D)
        g_pAPI3D->GetEffectCache().SetMaterialRedirect(RedirectEntry{pszMaterial, sTechnique});
    CSceneObject* pMesh = GetSceneObject(sMesh.c_str());
    if (!pMesh)
        return nullptr;
    UseSingleDefaultLevel(*pMesh);
    // The caller takes over the new object and hands it back through ReleaseObject.
    return new ValuesObject(pMesh);
}

// The unchecked cast holds because the fog and the floor take their object from CreateObject
// alone, which makes nothing but ValuesObject. Null stays null.
ValuesObject* Values(CGameObject* pObject)
{
    return static_cast<ValuesObject*>(pObject);
}

// Positions in the slot list of FLOOR::Init: kFloorAmbient is 3 because its slot is added fourth.
// A slot inserted there has to be inserted here at the same place.
enum FloorSlot : uint32_t { kTexScale, kSquadScale, kBottomHeight, kFloorAmbient };
// Positions in the slot list of FOG::Init, under the same rule.
enum FogSlot : uint32_t { kFloorHeight, kSeaBottomHeight };

} // namespace underwater

// ---- the drawn layers' common part ----------------------------------------------

UnderWaterLayer::UnderWaterLayer()
{
    // The layer makes and owns its mesh, which has no subset until BuildSubset adds one; Queue
    // returns false until then.
    auto* pMesh = new CSceneObject();
    pMesh->m_sName = "UnderWater";
    pMesh->BuildLodTable();
    SetMesh(pMesh);
}

UnderWaterLayer::~UnderWaterLayer()
{
    if (CSceneObject* pMesh = GetMesh()) {
        // The mesh is detached before it is released, so the base destructor does not meet a
        // pointer to a mesh that is gone.
        SetMesh(nullptr);
        ReleaseSceneObject(pMesh);
    }
}

void UnderWaterLayer::ClearSubset()
{
    if (CSceneObject* pMesh = GetMesh()) {
        pMesh->m_aSubsets.SetSize(0);
        pMesh->m_aLevels.SetSize(0);
    }
    // The render subsets are built again from the emptied mesh, so none is left that stands for a
    // removed subset.
    BuildRenderSubsets();
}

void UnderWaterLayer::BuildSubset(const RefPtr<API3DMaterial>& pMaterial, const RefPtr<API3DBaseTexture>& pTexture,
                                  const RefPtr<API3DIndexBuffer>& pIndices, const RefPtr<API3DVertexBuffer>& pVertices,
                                  uint32_t dwStride, uint32_t nQuads)
{
    // Clearing comes before the buffer check, so a rebuild with a missing buffer leaves an empty
    // layer rather than the previous contents.
    ClearSubset();
    CSceneObject* pMesh = GetMesh();
    if (!pMesh || !pVertices || !pIndices)
        return;
    AddQuadSubset(*pMesh, {"UnderWater", "UNDERWATER", pMaterial, pTexture, pIndices, pVertices, dwStride, nQuads});
    BuildRenderSubsets();
}

bool UnderWaterLayer::HasSubset() const
{
    const CSceneObject* pMesh = GetMesh();
    return pMesh && !pMesh->m_aSubsets.IsEmpty();
}

bool UnderWaterLayer::Queue(ICamera& camera)
{
    if (!HasSubset())
        return false;
    // The layers stand around the eye: no box to cull.
    CGameObject::AddToRenderCycle(camera, 1, 0);
    return true;
}

void UnderWaterLayer::DrawQuads(API3DEffect& effect, uint32_t dwSubset, uint32_t nQuads)
{
    CSceneObject* pMesh = GetMesh();
    // The subset number comes from the render queue, and the mesh may have been cleared since the
    // item was queued, so it is checked again here.
    if (!g_pAPI3D || !pMesh || dwSubset >= pMesh->m_aSubsets.GetSize() || nQuads == 0)
        return;
    const SceneObjectSubset& subset = pMesh->m_aSubsets[dwSubset];
    // Callers set their values by semantic first and then call DrawQuads; the semantic values have
    // to be applied before the draw call that uses them.
    effect.ApplySemanticValues(SemanticValues());
    // A quad has four corners and two triangles: 30 quads give 120 vertices and 60 triangles.
    // Fewer quads than the subset holds draws the leading ones, which the bubbles rely on.
    g_pAPI3D->DrawIndexedPrimitive(uint32_t(subset.m_nPrimitiveKind), subset.m_nBaseVertex, 0, 4 * nQuads,
                                   uint32_t(subset.m_nFirstIndex), 2 * nQuads);
}

// ---- the record -----------------------------------------------------------------

CEnvironmentObject::UNDERWATER::UNDERWATER()
    : Dreg(std::make_unique<DREG>()), Lights(std::make_unique<LIGHTS>()), Bubbles(std::make_unique<BUBBLES>())
{
    // Fills the fog records from the default fields, so GetRecord gives usable numbers before Init
    // has run.
    Fog.Refresh();
}

CEnvironmentObject::UNDERWATER::~UNDERWATER()
{
    // The layers behind the unique pointers still exist here, as members are destroyed only after
    // this body ends.
    Release();
}

void CEnvironmentObject::UNDERWATER::Transfer(EdaxArchive& ar)
{
    MemberField(ar, static_cast<EdaxStruct&>(Fog), "Fog");
    MemberField(ar, static_cast<EdaxStruct&>(Caustics), "Caustics");
    MemberField(ar, static_cast<EdaxStruct&>(Floor), "Floor");
    MemberField(ar, static_cast<EdaxStruct&>(*Dreg), "Dreg");
    MemberField(ar, static_cast<EdaxStruct&>(*Lights), "Lights");
    MemberField(ar, static_cast<EdaxStruct&>(*Bubbles), "Bubbles");
    MemberField(ar, static_cast<EdaxStruct&>(Trickles), "Trickles");
}

bool CEnvironmentObject::UNDERWATER::Init(CEnvironmentObject& environment)
{
    // Makes a repeated Init start from nothing, including the remembered camera states.
    Release();
    Fog.Init();
    Floor.Init();
    // Has to come before the shafts: Lights->Init reads the under light direction that is taken
    // from the sun here.
    Caustics.Init(environment.m_DirLight.Direction);
    // Without weather the specks, shafts and bubbles keep no subset, and their later
    // AddToRenderCycle calls queue nothing.
    if (CWeatherObject* pWeather = environment.GetWeather()) {
        Dreg->Init(*pWeather);
        Lights->Init(Caustics, Floor);
        Bubbles->Init(*pWeather);
    }
    Trickles.Init(environment.GetCurrentCamera());
    return true;
}

void CEnvironmentObject::UNDERWATER::Release()
{
    Fog.Release();
    Floor.Release();
    Caustics.Release();
    Dreg->Release();
    Lights->Release();
    Bubbles->Release();
    // With the states forgotten every camera kind counts as above water, so the next frame below
    // the surface is handled as a new dive.
    m_kindStates.clear();
}

bool CEnvironmentObject::UNDERWATER::GetKindState(uint32_t dwKind) const
{
    // A lookup with find adds no entry for a kind that was never seen.
    const auto it = m_kindStates.find(dwKind);
    return it != m_kindStates.end() && it->second;
}

void CEnvironmentObject::UNDERWATER::AddToRenderCycle(ICamera& camera, const CEnvironmentObject& environment)
{
    // The pass flags are the key of the remembered state. Two kinds on different sides of the
    // surface thus keep separate entries and do not set off a switch in each other every frame.
    const uint32_t dwKind = camera.GetPassFlags();
    // The fog object decides whether the view runs at all: without it there are no trickles, no
    // signals and no state changes either.
    if (!Fog.GetObject() || (dwKind & 0xFu) == 0)
        return;
    const bool bUnder = camera.IsUnderWater();
    // Runs only on a change. A kind not seen before counts as above water, so its first frame
    // below is a dive, while a first frame above emits nothing.
    if (bUnder != GetKindState(dwKind)) {
        if (bUnder) {
            Caustics.SelectUnder();
            Bubbles->Refill();
            m_signalDive.emit();
        } else {
            Caustics.SelectOver();
            m_signalSurface.emit();
        }
    }
    // Stored after the signals, so a handler that asks GetKindState still gets the side the camera
    // came from.
    m_kindStates[dwKind] = bUnder;
    // Called on both sides of the surface: below, the trickles note the time; above, they run for
    // a while after it.
    Trickles.AddToRenderCycle(camera, environment.GetWeather());
    if (!bUnder)
        return;
    SetFloorValues(camera);
    if (CGameObject* pFloor = Floor.GetObject())
        pFloor->AddToRenderCycle(camera, 1, -1);
    SetFogValues(environment);
    Fog.GetObject()->AddToRenderCycle(camera, 1, -1);
    Lights->AddToRenderCycle(camera, 1, -1);
    Dreg->AddToRenderCycle(camera, 1, -1);
    Bubbles->AddToRenderCycle(camera, 1, -1);
}

void CEnvironmentObject::UNDERWATER::SetFloorValues(ICamera& camera)
{
    underwater::ValuesObject* pFloor = underwater::Values(Floor.GetObject());
    if (!pFloor)
        return;
    pFloor->SetSlot(underwater::kTexScale, &Floor.fTextureScale, 1);
    // The floor's scale is the distance at which the fog ends, so editing Fog.fEnd changes the
    // floor as well.
    pFloor->SetSlot(underwater::kSquadScale, &Fog.fEnd, 1);
    pFloor->SetSlot(underwater::kBottomHeight, &Floor.fHeight, 1);
    pFloor->SetSlot(underwater::kFloorAmbient, &Floor.vcAmbientColor.x, 4);
    // The floor follows the eye, given relative to the frame's origin: an eye at x 1010 with the
    // origin at 1000 puts it at 10.
    pFloor->SetTranslation(camera.GetEyePosition() - CurrentFrame().vcOrigin);
}

void CEnvironmentObject::UNDERWATER::SetFogValues(const CEnvironmentObject& environment)
{
    // Not checked for null, because AddToRenderCycle has already returned when there is no fog
    // object.
    underwater::ValuesObject* pFog = underwater::Values(Fog.GetObject());
    const CWaterObject* pSea = environment.GetSea();
    // The lowest point of the waves around height zero: an amplitude of 2 gives -2, and no sea
    // gives 0.
    const float fSeaBottom = pSea ? -pSea->m_fAmplitude : 0.0f;
    pFog->SetSlot(underwater::kFloorHeight, &Floor.fHeight, 1);
    pFog->SetSlot(underwater::kSeaBottomHeight, &fSeaBottom, 1);
}

// ---- the fog --------------------------------------------------------------------

CEnvironmentObject::UNDERWATER::FOG::~FOG()
{
    Release();
}

void CEnvironmentObject::UNDERWATER::FOG::Transfer(EdaxArchive& ar)
{
    MemberField(ar, sMesh, "sMesh", EDAX_F_KEEP | EDAX_F_FILENAME);
    MemberField(ar, sTechnique, "sTechnique", EDAX_F_KEEP);
    MemberField(ar, fBlackHeight, "fBlackHeight", EDAX_F_KEEP);
    MemberField(ar, fStart, "fStart", EDAX_F_KEEP);
    MemberField(ar, fEnd, "fEnd", EDAX_F_KEEP);
    MemberField(ar, vcWaterColor, "vcWaterColor", EDAX_F_KEEP | EDAX_F_COLOR);
    MemberField(ar, vcBottomColor, "vcBottomColor", EDAX_F_KEEP | EDAX_F_COLOR);
}

void CEnvironmentObject::UNDERWATER::FOG::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    // The base stores the edited field first; Refresh then copies it. A new mesh or technique name
    // is read only by the next Init.
    EdaxStruct::ReadFromEditor(dwFieldId, pControl);
    Refresh();
}

void CEnvironmentObject::UNDERWATER::FOG::Refresh()
{
    // Both records get the same numbers, and GetRecord hands out the first.
    for (UnifiedFogParams& record : m_records) {
        record.fStart = fStart;
        record.fEnd = fEnd;
        record.fBlackHeight = fBlackHeight;
        record.vcColor = vcWaterColor;
        record.vcBottomColor = vcBottomColor;
    }
}

bool CEnvironmentObject::UNDERWATER::FOG::Init()
{
    Release();
    underwater::ValuesObject* pObject = underwater::CreateObject(sMesh, "UNDERWATER", sTechnique);
    // On failure m_pObject stays null, which switches off the whole underwater view in
    // AddToRenderCycle.
    if (!pObject)
        return false;
    pObject->AddSlots({{"SS_FLOORHEIGHT", 1}, {"SS_SEA_BOTTOM_HEIGHT", 1}});
    m_pObject = pObject;
    Refresh();
    return true;
}

void CEnvironmentObject::UNDERWATER::FOG::Release()
{
    underwater::ReleaseObject(m_pObject);
}

// ---- the floor ------------------------------------------------------------------

CEnvironmentObject::UNDERWATER::FLOOR::~FLOOR()
{
    Release();
}

void CEnvironmentObject::UNDERWATER::FLOOR::Transfer(EdaxArchive& ar)
{
    MemberField(ar, sMesh, "sMesh", EDAX_F_KEEP | EDAX_F_FILENAME);
    MemberField(ar, sTechnique, "sTechnique", EDAX_F_KEEP);
    MemberField(ar, sTexture, "sTexture", EDAX_F_KEEP | EDAX_F_FILENAME);
    MemberField(ar, fHeight, "fHeight", EDAX_F_KEEP);
    MemberField(ar, fTextureScale, "fTextureScale", EDAX_F_KEEP);
    MemberField(ar, vcAmbientColor, "vcAmbientColor", EDAX_F_KEEP | EDAX_F_COLOR);
}

bool CEnvironmentObject::UNDERWATER::FLOOR::Init()
{
    // Drops the earlier object, so a failed Init leaves no floor while the rest of the view still
    // draws.
    Release();
    underwater::ValuesObject* pObject = underwater::CreateObject(sMesh, "LandFloor", sTechnique);
    if (!pObject)
        return false;
    RefPtr<API3DBaseTexture> pTexture;
    if (g_pAPI3D)
        g_pAPI3D->GetTexture(pTexture, sTexture, TextureLoadParams());
    pObject->SetTexture(pTexture);
    // The order and sizes belong to FloorSlot and SetFloorValues: three single floats, then the
    // four of the ambient colour.
    pObject->AddSlots({{"SS_TEXSCALE", 1}, {"SS_SQUADSCALE", 1}, {"SS_BOTOMHEIGHT", 1}, {"SS_FLOORAMBIENT", 4}});
    m_pObject = pObject;
    return true;
}

void CEnvironmentObject::UNDERWATER::FLOOR::Release()
{
    underwater::ReleaseObject(m_pObject);
}
