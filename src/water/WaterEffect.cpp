/*
 * Reads and writes the sea effects' records and fetches what their drops and decals need to be
 * drawn. Loading runs in two steps: the base class fills the fields through Transfer, then the
 * overrides turn texture names into paths, textures and wave profiles. Materials come separately
 * through LoadMaterials, since they depend on the water mode. ProgressAt supplies the time line of
 * a playing instance.
 */
#include "water/WaterEffect.h"

#include "edax/RecordField.h"
#include "render/CAPID3D.h"
#include "water/DropHeightMap.h"
#include "water/WaterObject.h"
#include "water/WaterTextures.h"

void WATER_EFFECT::EMIT::Transfer(EdaxArchive& ar)
{
    RecordField(ar, fIntStartTime, "int_start_time");
    RecordField(ar, sEmitterName, "emitter_name");
}

void WATER_EFFECT::DROP::Transfer(EdaxArchive& ar)
{
    RecordField(ar, fIntStartTime, "int_start_time");
    RecordField(ar, fIntDuration, "int_duration");
    RecordField(ar, fAmplitude, "amplitude");
    RecordField(ar, fNormalPower, "normal_power");
    RecordField(ar, fmSize, "size");
    RecordField(ar, sTextureName, "texture_name");
}

void WATER_EFFECT::DROP::LoadXml(XmlDocument& doc)
{
    // Must come first: it fills in the texture name that everything below works from.
    EdaxStruct::LoadXml(doc);
    if (sTextureName.IsEmpty())
        return;
    ResolveWaterTexturePath(sTextureName);
    // The first water surface shapes drops itself; only the projected-grid
    // seas draw them from the texture.
    if (CWaterObject::GetCurrentMode() > 1)
        m_pTexture = LoadWaterTexture(sTextureName);
    // Uses the path resolved above, in every water mode, because the local waves need the profile
    // even where no texture is taken.
    m_pHeightMap = LoadDropHeightMap(sTextureName);
}

void WATER_EFFECT::PROJ::Transfer(EdaxArchive& ar)
{
    RecordField(ar, fIntStartTime, "int_start_time");
    RecordField(ar, fIntDuration, "int_duration");
    RecordField(ar, vcmColor, "color");
    RecordField(ar, vcmSize, "size");
    RecordField(ar, sFlatTechnique, "flat_technique");
    RecordField(ar, sDynamicTechnique, "dynamic_technique");
    RecordField(ar, sSea3Technique, "sea3_technique");
    RecordField(ar, vecTextureNames, "texture_names");
}

void WATER_EFFECT::PROJ::ReloadTextures()
{
    // A fresh array: slots past a shrunk count would keep their textures.
    m_aTextures = ARRAY<RefPtr<API3DBaseTexture>>();
    for (uint32_t i = vecTextureNames.GetSize(); i-- > 0;) {
        StringA& sName = vecTextureNames[i];
        // Empty names leave no gap, so positions do not mirror the names: A, empty, C gives the
        // textures C, A.
        if (sName.IsEmpty())
            continue;
        ResolveWaterTexturePath(sName);
        m_aTextures.Add(LoadWaterTexture(sName));
    }
}

void WATER_EFFECT::PROJ::LoadMaterials(uint32_t dwWaterMode)
{
    const auto load = [](RefPtr<API3DMaterial>& pMaterial, const StringA& sTechnique) {
        // A material already held is kept, so repeated calls are cheap, and one that could not be
        // fetched is tried again on the next call.
        if (!pMaterial && g_pAPI3D && !sTechnique.IsEmpty())
            pMaterial = g_pAPI3D->GetMaterial(StringA("Environment/") + sTechnique, nullptr);
    };
    if (dwWaterMode == 1) {
        load(m_pDynamicMaterial, sDynamicTechnique);
        load(m_pFlatMaterial, sFlatTechnique);
    } else {
        load(m_pSeaMaterial, sSea3Technique);
    }
}

void WATER_EFFECT::PROJ::LoadXml(XmlDocument& doc)
{
    EdaxStruct::LoadXml(doc);
    ReloadTextures();
    // Has to happen before LoadMaterials, which would otherwise keep the material of the old
    // technique name.
    if (CWaterObject::GetCurrentMode() == 4 && !sSea3Technique.IsEmpty())
        sSea3Technique.Replace(StringA("ea3/"), StringA("ea4/"));
}

void WATER_EFFECT::Transfer(EdaxArchive& ar)
{
    RecordField(ar, vcPos, "pos");
    RecordField(ar, vcScale, "scale");
    RecordField(ar, fCreationTime, "creation_time");
    RecordField(ar, fRotate, "rotate");
    RecordField(ar, sName, "name");
    RecordField(ar, duration, "duration");
    RecordField(ar, vecEmitters, "emitters");
    RecordField(ar, vecDrops, "drops");
    RecordField(ar, vecProjz, "projz");
}

WATER_EFFECT::Notify& WATER_EFFECT::GetNotify()
{
    if (!m_notify.p)
        m_notify.p = std::make_unique<Notify>();
    return *m_notify.p;
}

// The result is not clamped: with a start at 10 and a duration of 4, time 11 gives 0.25 and time
// 15 gives 1.25, while a time before the start is negative.
float WATER_EFFECT::ProgressAt(float fTime) const noexcept
{
    const float fElapsed = fTime - fCreationTime;
    if (duration > kShortestEffect)
        return fElapsed / duration;
    return fElapsed > 0.0f ? 1.0f : 0.0f;
}
