#pragma once
#include "core/Array.h"
#include "naval/CNavalFormalComponent.h"

class CGameObject;

// The vessel's interior view: a mesh of its own, shown only while the
// cockpit holds the focus, with devices (radar sets, radios, maps, chart
// tables) hung at its locators. A radar device draws one mark per world
// object on its screen.
class CNavalCockpit : public CNavalFormalComponent {
public:
    class CDevice;

    // The vessel factory's "cockpit".
    static void RegisterKind();

    explicit CNavalCockpit(CNavalObject* pOwner);
    ~CNavalCockpit() override;

    // The mesh and every device go with it.
    void Release() override;
    void Transfer(EdaxArchive& ar) override;
    // A device by its lower-cased element name: "device", "radar", "radio",
    // "table", "map"; none for anything else.
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    void LoadXml(XmlDocument& doc) override;
    bool Update(const float4x3& mParentWorld) override;
    // The component's, then while it holds the focus its radars' marks.
    int32_t AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod) override;
    void DrawQueuedItem(ICamera& camera, API3DEffect* pEffect, uint32_t dwWord, uint32_t dwSubset) override;
    // Gaining the focus shows the interior; losing it hides it.
    void SetFocus(bool bOn) override;
    CAbstract3DObject* GetCameraObject() const override;
    StringA GetCameraLocator() const override { return m_sFocusLocator; }

    CGameObject* GetMeshObject() const noexcept { return m_pMesh; }
    const ARRAY<CDevice*>& GetDevices() const noexcept { return m_devices; }
    const StringA& GetCabinName() const noexcept { return m_sCabinName; }

private:
    void DeleteDevices();
    // The interior mesh with the devices' meshes on it, and the devices.
    void ReleaseInterior();

    StringA m_sMesh;
    StringA m_sCabinName;
    StringA m_sFocusLocator;
    CGameObject* m_pMesh = nullptr;
    ARRAY<CDevice*> m_devices;
};
