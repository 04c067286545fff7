#pragma once
#include "naval/CNavalInteractiveComponent.h"

#include <cstdint>

class CGameObject;

// A small mesh on a vessel that loops one animation for ever (a turning
// anemometer, a waving pennant). A breakable one is lost when the vessel
// breaks in two.
class CNavalGadget : public CNavalInteractiveComponent {
public:
    static const char TYPEID[];

    // The vessel factory's "gadget".
    static void RegisterKind();

    explicit CNavalGadget(CNavalObject* pOwner);

    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    TypeId GetTypeId() const override { return TYPEID; }
    bool BreaksOffOnDivision() const override { return m_nBreakable != 0; }

    CGameObject* GetMeshObject() const noexcept { return m_pMesh; }

private:
    StringA m_sMesh;
    StringA m_sAni;
    int32_t m_nBreakable = 0;
    CGameObject* m_pMesh = nullptr;
};
