#pragma once
#include "core/Array.h"
#include "edax/EdaxStruct.h"
#include "naval/CNavalCockpit.h"

#include <cstdint>

// One device of a cockpit, with its own mesh hung at a locator of the
// cockpit's mesh and a list of controls (lights, radar screens).
class CNavalCockpit::CDevice : public EdaxStruct {
public:
    enum Kind : int32_t { kUnknown = -1, kDevice = 0, kRadar = 1, kRadio = 2, kTable = 3, kMap = 4 };
    class CControl;
    class CLight;
    class CRadar;

    CDevice(CNavalCockpit* pCockpit, int32_t nKind);
    ~CDevice() override;

    void Transfer(EdaxArchive& ar) override;
    // A control by its lower-cased element name: "light" or "radar"; any
    // other is read past and dropped.
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    void LoadXml(XmlDocument& doc) override;
    // The controls' updates, the last first.
    virtual void Update();

    int32_t GetKind() const noexcept { return m_nKind; }
    CNavalCockpit* GetCockpit() const noexcept { return m_pCockpit; }
    const StringA& GetName() const noexcept { return m_sName; }
    const StringA& GetLocator() const noexcept { return m_sLocator; }
    const StringA& GetFocusLocator() const noexcept { return m_sFocusLocator; }
    CGameObject* GetMeshObject() const noexcept { return m_pMesh; }
    const ARRAY<CControl*>& GetControls() const noexcept { return m_controls; }
    // The mesh leaves the device (the cockpit's mesh releases it).
    void ForgetMesh() noexcept { m_pMesh = nullptr; }

private:
    void DeleteControls();

    int32_t m_nKind;
    CNavalCockpit* m_pCockpit;
    StringA m_sName;
    StringA m_sMesh;
    StringA m_sLocator;
    StringA m_sFocusLocator;
    CGameObject* m_pMesh = nullptr;
    ARRAY<CControl*> m_controls;
};

// A control of a device: a name, an update each frame and a type id.
class CNavalCockpit::CDevice::CControl : public EdaxStruct {
public:
    using TypeId = const char*;

    explicit CControl(CDevice* pDevice) : m_pDevice(pDevice) {}

    void Transfer(EdaxArchive& ar) override;
    virtual void Update() = 0;
    virtual TypeId GetTypeId() const = 0;

    CDevice* GetDevice() const noexcept { return m_pDevice; }
    const StringA& GetName() const noexcept { return m_sName; }

protected:
    CDevice* m_pDevice;
    StringA m_sName;
};

// An on/off light of a device.
class CNavalCockpit::CDevice::CLight : public CControl {
public:
    static const char TYPEID[];

    using CControl::CControl;

    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    void Update() override {}
    TypeId GetTypeId() const override { return TYPEID; }

    bool IsEnabled() const noexcept { return m_nEnabled != 0; }
    void Switch(bool bOn) noexcept { m_nEnabled = bOn ? 1 : 0; }

private:
    int32_t m_nEnabled = 0;
};
