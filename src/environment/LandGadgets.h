#pragma once
// The environment's grass and stones around the camera ("LandGadgets"):
// land environments described in files of their own, each active while its
// kind bit is set in the behaviour.

#include "environment/EnvironmentObject.h"

#include "core/List.h"

class CAbstractLandEnvironment;

class CEnvironmentObject::LandGadgetsObject : public CAbstract3DObject {
public:
    static constexpr const char* kBehaviourFlags = "Grass:8;Stones:16";

    LandGadgetsObject();
    ~LandGadgetsObject() override;

    void Transfer(EdaxArchive& ar) override;
    // "Grass" and "Stones" make a new land environment of that name; any
    // other name none.
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    void ReadFromEditor(uint32_t dwFieldId, void* pControl) override;

    // Initialises every active detail.
    void Init();
    // Releases what the details built; the description stays.
    void FreeResources();
    // Main-pass cameras only: a moved eye refreshes the active details, then
    // every active detail is queued.
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    // Deletes every detail.
    void Clear();

    bool IsActive(const CAbstractLandEnvironment* pDetail) const;

    uint32_t m_eBehaviour = 0;
    LIST<CAbstractLandEnvironment*> m_vecDetails;

private:
    float3 m_vcLastEye;
};
