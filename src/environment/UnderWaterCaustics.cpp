// The caustics of the underwater view: the frame sequences of both sides of
// the surface, their light projections and the values the shaders read.
#include "environment/UnderWater.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/FileSystem.h"
#include "core/NumberPattern.h"
#include "edax/EdaxTransport.h"
#include "edax/MemberKey.h"
#include "environment/LightProjection.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"

#include <algorithm>
#include <cmath>

void CEnvironmentObject::UNDERWATER::CAUSTICS::Transfer(EdaxArchive& ar)
{
    MemberField(ar, sUnderTexture, "sUnderTexture", EDAX_F_KEEP | EDAX_F_FILENAME);
    MemberField(ar, sOverTexture, "sOverTexture", EDAX_F_KEEP | EDAX_F_FILENAME);
    MemberField(ar, fUnderScale, "fUnderScale", EDAX_F_KEEP);
    MemberField(ar, fOverScale, "fOverScale", EDAX_F_KEEP);
    MemberField(ar, fUnderPeriod, "fUnderPeriod", EDAX_F_KEEP);
    MemberField(ar, fOverPeriod, "fOverPeriod", EDAX_F_KEEP);
    MemberField(ar, fUnderDeepness, "fUnderDeepness", EDAX_F_KEEP);
    MemberField(ar, fOverHeight, "fOverHeight", EDAX_F_KEEP);
}

void CEnvironmentObject::UNDERWATER::CAUSTICS::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    EdaxStruct::ReadFromEditor(dwFieldId, pControl);
    // Scales and depths take effect at once through the rebuild; changed texture patterns or
    // frames are loaded only by Init.
    Rebuild();
}

void CEnvironmentObject::UNDERWATER::CAUSTICS::LoadFrames(const StringA& sPattern,
                                                          ARRAY<RefPtr<API3DBaseTexture>>& frames, const char* pszWhat)
{
    frames.SetSize(0);
    const CFileSystem& files = CFileSystem::Instance();
    StringA sName;
    // Frames are counted from 0 up to the first missing file. With 00 to 31 present the list holds
    // 32 frames; if 05 is missing it holds five, whatever follows.
    for (int i = 0; i < kMaxFrames; ++i) {
        // A refused pattern gives no frames at all.
        if (!FormatNumberPattern(sPattern.c_str(), i, sName, pszWhat) || !files.IsFilePathExist(sName, true))
            return;
        RefPtr<API3DBaseTexture> pFrame;
        if (g_pAPI3D)
            g_pAPI3D->GetTexture(pFrame, sName, TextureLoadParams());
        // Without a device a null frame is added, so the count still matches the files.
        frames.Add(pFrame);
    }
}

bool CEnvironmentObject::UNDERWATER::CAUSTICS::Init(const float3& vcSunDirection)
{
    Release();
    LoadFrames(sUnderTexture, m_aUnderFrames, "underwater caustics");
    LoadFrames(sOverTexture, m_aOverFrames, "above-water caustics");
    // The under side follows the sun, while Rebuild sets the over side to straight up each time.
    m_vcUnderDirection = vcSunDirection;
    Rebuild();
    // Rebuild keeps the side the values held before, so a repeated Init needs this call to start
    // above water.
    SelectOver();
    return true;
}

// Only the frames go; the projections and the shader values stay as they were.
void CEnvironmentObject::UNDERWATER::CAUSTICS::Release()
{
    m_aUnderFrames.SetSize(0);
    m_aOverFrames.SetSize(0);
}

// The side is not stored anywhere; it is recognised by the first twelve values being those of the
// under projection. Before the first Select the values are zeros, which do not match the identity
// matrix, so the over side is assumed.
bool CEnvironmentObject::UNDERWATER::CAUSTICS::HoldsUnder() const
{
    const float* p = m_mxUnder.Data();
    for (uint32_t i = 0; i < 12; ++i)
        if (std::fabs(m_afData[i] - p[i]) > 1e-20f)
            return false;
    return true;
}

void CEnvironmentObject::UNDERWATER::CAUSTICS::Rebuild()
{
    // Asked before m_mxUnder changes; afterwards the old values would no longer match and the
    // under side would be lost.
    const bool bUnder = HoldsUnder();
    m_mxUnder = BuildLightProjection(float3(fUnderScale, 1.0f, fUnderScale), float3(), m_vcUnderDirection, 0.0f);
    m_vcOverDirection = float3(0.0f, 1.0f, 0.0f);
    m_mxOver = BuildLightProjection(float3(fOverScale, 1.0f, fOverScale), float3(), m_vcOverDirection, 0.0f);
    if (bUnder)
        SelectUnder();
    else
        SelectOver();
}

void CEnvironmentObject::UNDERWATER::CAUSTICS::SetUnderDirection(const float3& vcDirection)
{
    m_vcUnderDirection = vcDirection;
    Rebuild();
}

void CEnvironmentObject::UNDERWATER::CAUSTICS::Select(const float4x3& projection, const float3& direction)
{
    // The block holds twelve matrix floats, three of the direction and two depths, together the 17
    // of kDataValues. Both depths are written whichever side is selected.
    std::copy(projection.Data(), projection.Data() + 12, m_afData);
    m_afData[12] = direction.x;
    m_afData[13] = direction.y;
    m_afData[14] = direction.z;
    m_afData[15] = fUnderDeepness;
    m_afData[16] = fOverHeight;
}

void CEnvironmentObject::UNDERWATER::CAUSTICS::SelectUnder()
{
    Select(m_mxUnder, m_vcUnderDirection);
}

void CEnvironmentObject::UNDERWATER::CAUSTICS::SelectOver()
{
    Select(m_mxOver, m_vcOverDirection);
}

uint32_t CEnvironmentObject::UNDERWATER::CAUSTICS::FrameAt(uint32_t nFrames, float fPeriod, float fTime)
{
    // The negated test also turns away a NaN period.
    if (nFrames == 0 || !(fPeriod > 0.0f))
        return 0;
    // For 32 frames, a period of 1 and a time of 2.6 this gives trunc(83.2) = 83, and 83 mod 32 is
    // frame 19.
    const double k = std::trunc(double(nFrames) / double(fPeriod) * double(fTime));
    // Tested before the conversion to an integer, which is undefined for infinity and NaN.
    if (!std::isfinite(k))
        return 0;
    double r = std::fmod(k, double(nFrames));
    // fmod keeps the sign of its first argument: time -0.1 with 32 frames gives -3, which becomes
    // frame 29.
    if (r < 0.0)
        r += double(nFrames);
    return std::min(uint32_t(r), nFrames - 1);
}

RefPtr<API3DBaseTexture> CEnvironmentObject::UNDERWATER::CAUSTICS::GetCurrentFrame() const
{
    const CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
    if (!pEnvironment || !pEnvironment->HasUnderWaterView())
        return {};
    const ICamera* pCamera = CurrentFrame().pCamera;
    // The side comes from the current camera, not from the values selected last; without a camera
    // it is the over side.
    const bool bUnder = pCamera && pCamera->IsUnderWater();
    const ARRAY<RefPtr<API3DBaseTexture>>& frames = GetFrames(bUnder);
    if (frames.IsEmpty())
        return g_pAPI3D ? g_pAPI3D->GetDefaultTexture() : RefPtr<API3DBaseTexture>();
    const float fPeriod = bUnder ? fUnderPeriod : fOverPeriod;
    return frames[FrameAt(frames.GetSize(), fPeriod, CurrentFrame().fGameTime)];
}

void CEnvironmentObject::WriteCausticsConstants(API3DEffect& shared) const
{
    // The flag is tested before m_pUnderWater is used, so an environment without the view writes
    // nothing.
    if (!(m_eBehaviour & UnderWater))
        return;
    const UNDERWATER::CAUSTICS& caustics = m_pUnderWater->Caustics;
    static const StringA s_sTexture("CAUSTICSTEX");
    const API3DHANDLE hTexture = shared.GetParameterByName(s_sTexture, API3DHANDLE::None());
    // An effect without this texture parameter still gets the values below.
    if (hTexture.IsValid())
        shared.SetTextureParameter(hTexture, caustics.GetCurrentFrame().Get());
    shared.SetValueByName("CausticsData", caustics.GetData(), UNDERWATER::CAUSTICS::kDataValues);
}
