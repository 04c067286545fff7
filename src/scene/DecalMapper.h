#pragma once
// The process-wide decal record: the look of marks per hull material and
// per bullet, read from "DecalMaterials.xml" in the "/Decals/" data folder,
// with the textures and materials every decal draws with. Unknown names
// fall back to the "Default" entries, made on demand.

#include "scene/BulletData.h"
#include "scene/MaterialData.h"

#include "render/API3DMaterial.h"
#include "render/API3DTexture.h"

#include "edax/EdaxStruct.h"

#include "core/RefPtr.h"
#include "core/StringA.h"

#include <map>

class DecalMapper : public EdaxStruct {
public:
    bool m_bLoaded = false;
    StringA sDecalTexture = "decal.dds";
    StringA sMaskTexture = "mask.dds";
    StringA sInteriorTexture = "interior.dds";
    StringA sReliefTechnique;
    StringA sGeometricTechnique;
    std::map<StringA, MaterialData> m_Materials;
    std::map<StringA, BulletData> m_Bullets;
    RefPtr<API3DBaseTexture> m_pDecalTexture;
    RefPtr<API3DBaseTexture> m_pMaskTexture;
    RefPtr<API3DBaseTexture> m_pInteriorTexture;
    RefPtr<API3DMaterial> m_pReliefMaterial;
    RefPtr<API3DMaterial> m_pGeometricMaterialG;
    RefPtr<API3DMaterial> m_pGeometricMaterialS;

    static DecalMapper& Instance();
    static bool HasInstance() noexcept;
    // Destroys the instance (this); a later Instance makes a fresh one.
    void Release() override;

    // Reads the file from the "/Decals/" folder and fetches the materials and
    // textures; a missing or broken file leaves the defaults.
    void Load(const StringA& sFileName);
    void Find(const StringA& sMaterial, const StringA& sBullet, MaterialData*& pMaterial, BulletData*& pBullet);
    // Both tables as parallel name and record lists; reading pairs the i-th
    // name with the i-th record.
    void Transfer(EdaxArchive& ar) override;
};
