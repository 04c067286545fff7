/*
 * Turns the descriptions of a radar screen into mark objects and works out where and at what angle
 * a mark is drawn. LoadXml creates one mark for each description of a known type and one for the
 * own vessel, kept both in a list that owns them and in a map by type. MarkOf and OwnMark are pure
 * calculations that fill a Mark, while ScreenFrame gives the frame of the screen from the device's
 * mesh. Matrices pass through Orthonormal first, so that scale does not distort distances and
 * angles.
 */
#include "naval/CNavalCockpitRadar.h"

#include "config/FrameValues.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "naval/NavalKinds.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DVertexBuffer.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "world/CGameObject.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

const char CNavalCockpit::CDevice::CRadar::TYPEID[] = "CNavalCockpit::CDevice::CRadar::TYPEID";

namespace navalradar {

constexpr float kPi = std::numbers::pi_v<float>;
// What the land marks are drawn for (the land objects' type id).
const char kLandTypeId[] = "CLandObject::TYPEID";

RefPtr<API3DBaseTexture> LoadTexture(const StringA& sName)
{
    // Stays null without a renderer or a name.
    RefPtr<API3DBaseTexture> pTexture;
    if (g_pAPI3D && !sName.IsEmpty())
        g_pAPI3D->GetTexture(pTexture, sName, TextureLoadParams{});
    return pTexture;
}

float Finite(float f) noexcept
{
    return std::isfinite(f) ? f : 0.0f;
}

// The inverse transpose by cofactors over the determinant, kept at least
// 1e-20 in size.
float3x3 InverseTranspose(const float3x3& m)
{
    const float3 a = m.Row(0), b = m.Row(1), c = m.Row(2);
    // The cross products of the rows are the cofactor rows. For a diagonal of 2, 1, 1 they are
    // (1,0,0), (0,2,0) and (0,0,2) with a determinant of 2, which gives a diagonal of 0.5, 1, 1.
    const float3 ca = Cross(b, c), cb = Cross(c, a), cc = Cross(a, b);
    float fDet = Dot(a, ca);
    // The floor keeps the sign and avoids a division by zero for a flat matrix.
    if (std::fabs(fDet) < 1e-20f)
        fDet = fDet < 0.0f ? -1e-20f : 1e-20f;
    return {ca * (1.0f / fDet), cb * (1.0f / fDet), cc * (1.0f / fDet)};
}

} // namespace navalradar

void CNavalCockpit::CDevice::CRadar::RADARRENDERDATA::Transfer(EdaxArchive& ar)
{
    RecordField(ar, type, "type");
    RecordField(ar, texture, "texture");
    RecordField(ar, technique, "technique");
    RecordField(ar, scale, "scale");
    RecordField(ar, pivot, "pivot");
}

void CNavalCockpit::CDevice::CRadar::RADARRENDERDATA::LoadXml(XmlDocument& doc)
{
    // The fields have to be read first, as the texture and the material are found by the names in
    // them.
    EdaxStruct::LoadXml(doc);
    m_pTexture = navalradar::LoadTexture(texture);
    m_pMaterial = g_pAPI3D && !technique.IsEmpty() ? g_pAPI3D->GetMaterial(technique, nullptr)
                                                   : RefPtr<API3DMaterial>();
}

CNavalCockpit::CDevice::CRadar::CRadar(CDevice* pDevice) : CControl(pDevice) {}

CNavalCockpit::CDevice::CRadar::~CRadar()
{
    DeleteRadarObjects();
}

void CNavalCockpit::CDevice::CRadar::DeleteRadarObjects()
{
    // Only the list releases marks; the map refers to the same objects and is just cleared. A mark
    // that went with the device's mesh comes back null.
    for (ObjectPtr& mark : m_radarObjects)
        if (CAbstract3DObject* pMark = mark.Get())
            pMark->Release();
    m_radarObjects.clear();
    m_marksByType.clear();
}

std::vector<CNavalCockpit::CDevice::CRadar::CRadarObject*> CNavalCockpit::CDevice::CRadar::GetRadarObjects() const
{
    std::vector<CRadarObject*> marks;
    for (const ObjectPtr& mark : m_radarObjects)
        if (auto* pMark = static_cast<CRadarObject*>(mark.Get()))
            marks.push_back(pMark);
    return marks;
}

CNavalCockpit::CDevice::CRadar::CRadarObject* CNavalCockpit::CDevice::CRadar::GetMarkFor(const char* pszTypeId) const
{
    // The map compares addresses, not text, so the caller has to pass the same type id constant
    // that LoadXml used.
    const auto found = m_marksByType.find(pszTypeId);
    return found != m_marksByType.end() ? static_cast<CRadarObject*>(found->second.Get()) : nullptr;
}

void CNavalCockpit::CDevice::CRadar::Transfer(EdaxArchive& ar)
{
    CControl::Transfer(ar);
    RecordField(ar, m_sAttenuationTexture, "radar_attenuation_texture");
    RecordField(ar, m_sTailTexture, "radar_tail_texture");
    RecordField(ar, m_sRadarLocator, "radar_locator");
    RecordField(ar, m_fRadarDistance, "radar_distance");
    RecordField(ar, m_fRadarDisplayRadius, "radar_display_radius");
    RecordField(ar, m_fRadarPeriod, "radar_period");
    RecordField(ar, m_renderData, "radar_object");
}

void CNavalCockpit::CDevice::CRadar::LoadXml(XmlDocument& doc)
{
    DeleteRadarObjects();
    EdaxStruct::LoadXml(doc);
    // Only NaN and infinity become 0; negative values are kept.
    for (float* p : {&m_fRadarDistance, &m_fRadarDisplayRadius, &m_fRadarPeriod})
        *p = navalradar::Finite(*p);
    m_pAttenuationTexture = navalradar::LoadTexture(m_sAttenuationTexture);
    m_pTailTexture = navalradar::LoadTexture(m_sTailTexture);
    for (const RADARRENDERDATA& look : m_renderData) {
        StringA sType = look.type;
        sType.MakeLower();
        const char* pszTypeId = sType == "naval" ? WorldTypeIds::kNaval
                                : sType == "land" ? navalradar::kLandTypeId
                                                  : nullptr;
        // An unknown type gets no mark, yet its description stays in m_renderData and, if it is
        // the first, still supplies the look of the own mark below.
        if (!pszTypeId)
            continue;
        auto* pMark = new CRadarObject(look, pszTypeId, this);
        m_radarObjects.emplace_back(pMark);
        // If two descriptions share a type, both marks stay in the list but the map finds the
        // later one.
        m_marksByType[pszTypeId].Reset(pMark);
    }
    if (m_renderData.IsEmpty())
        return;
    const RADARRENDERDATA& first = m_renderData.GetHead()->value;
    // The own vessel borrows the texture and material of the first description, but has a scale of
    // 1 and keeps the default pivot of 0. It is filed under the radar's own TYPEID.
    RADARRENDERDATA own;
    own.texture = first.texture;
    own.m_pTexture = first.m_pTexture;
    own.m_pMaterial = first.m_pMaterial;
    own.scale = {1.0f, 1.0f};
    auto* pOwn = new CRadarObject(own, TYPEID, this);
    m_radarObjects.emplace_back(pOwn);
    m_marksByType[TYPEID].Reset(pOwn);
}

float4x3 CNavalCockpit::CDevice::CRadar::Orthonormal(const float4x3& m)
{
    float3x3 r = m.Rotation();
    // Each round averages the matrix with its inverse transpose; the two are equal exactly when
    // the rows are orthonormal, so the average settles there. A uniform scale of 2 goes to 1.25,
    // 1.025, 1.0003 and then about 1. The limit of 100 rounds bounds the work for nearly flat
    // matrices, which settle slowly.
    for (int nRound = 0; nRound < 100; ++nRound) {
        const float3x3 t = navalradar::InverseTranspose(r);
        float3x3 next;
        float fChange = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float3 row = (r.Row(i) + t.Row(i)) * 0.5f;
            next.SetRow(i, row);
            const float3 d = row - r.Row(i);
            fChange = std::max({fChange, std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
        }
        r = next;
        if (!(fChange >= 0.0001f))
            break;
    }
    return float4x3(r, m.Translation());
}

bool CNavalCockpit::CDevice::CRadar::MarkOf(const float4x3& mxOwn, const float3& vcObject,
                                            const float3x3& mObjectRotation, float fObjectRadius, float fRange,
                                            Mark& out)
{
    const float4x3 own = Orthonormal(mxOwn);
    const float3 p = TransformPoint(vcObject, Inverse(own));
    const float d = std::sqrt(LengthSq(p));
    // Written as a negation so that a NaN distance is rejected too. With a range of 100 and a
    // radius of 10, an object at 105 is shown and one at 111 is not.
    if (!(d <= fRange + fObjectRadius))
        return false;
    const float fFlat = std::sqrt(p.x * p.x + p.z * p.z);
    // The direction is taken in the x-z plane but the length is the full distance, height
    // included: p = (3, 12, 4) has d = 13 and a flat length of 5, giving (7.8, 10.4). An object
    // straight above or below has no direction and goes to the centre.
    out.position = fFlat > 0.0f ? float2{p.x / fFlat * d, p.z / fFlat * d} : float2{0.0f, 0.0f};
    out.fObjectRadius = fObjectRadius;
    // This is the radar's range, not the distance to the object.
    out.fDistance = fRange;
    const float3x3 x = Orthonormal(float4x3(mObjectRotation, float3{})).Rotation();
    const float3 c{own.m[0][0], own.m[1][0], own.m[2][0]};
    const float3 w = Transform(c, x);
    const float fLength = std::sqrt(w.x * w.x + w.z * w.z);
    // With both rotations the identity, w is (1, 0, 0), atan2 gives pi / 2 and the angle comes out
    // as 0. A w with no x-z part has no heading and also gives 0.
    out.fAngle = fLength > 0.0f ? std::atan2(w.x / fLength, w.z / fLength) - navalradar::kPi / 2.0f : 0.0f;
    return true;
}

CNavalCockpit::CDevice::CRadar::Mark CNavalCockpit::CDevice::CRadar::OwnMark(float fGameTime, float fPeriod)
{
    Mark mark;
    mark.fObjectRadius = 0.5f;
    mark.fDistance = 1.0f;
    const float fTurn = 2.0f * navalradar::kPi * fPeriod;
    // A period of 0 would divide by zero, so the mark then stands still at -1.5 pi.
    mark.fAngle = (fTurn != 0.0f ? -fGameTime / fTurn : 0.0f) - 1.5f * navalradar::kPi;
    return mark;
}

float4x3 CNavalCockpit::CDevice::CRadar::ScreenFrame() const
{
    CGameObject* pMesh = m_pDevice ? m_pDevice->GetMeshObject() : nullptr;
    // FindNode gives a negative index for a missing node, so the locator matrix is asked for only
    // when the node exists.
    if (!pMesh || pMesh->FindNode(m_sRadarLocator) < 0)
        return float4x3::Identity();
    return Orthonormal(pMesh->GetLocatorMatrix(m_sRadarLocator));
}

// Texture and material are shared by reference, so the mark outlives its description. The type id
// is kept as a bare pointer and has to stay valid as long as the mark; LoadXml passes static
// constants.
CNavalCockpit::CDevice::CRadar::CRadarObject::CRadarObject(const RADARRENDERDATA& look, const char* pszTypeId,
                                                         CRadar* pRadar)
    : m_pRadar(pRadar), m_pTexture(look.m_pTexture), m_pMaterial(look.m_pMaterial), m_scale(look.scale),
      m_pivot(look.pivot), m_pszMarkedType(pszTypeId)
{
}
