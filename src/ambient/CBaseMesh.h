#pragma once
#include "world/CInteractiveObjectComponent.h"

class CGameObject;

// A mesh or building of a shore base with no behaviour of its own.
class CBaseMesh : public CInteractiveObjectComponent {
public:
    static const char TYPEID[];

    explicit CBaseMesh(CCompositeInteractiveObject* pOwner);

    void Transfer(EdaxArchive& ar) override;
    // A file not found in the game data makes no mesh.
    void LoadXml(XmlDocument& doc) override;
    TypeId GetTypeId() const override { return TYPEID; }

    CGameObject* GetMeshObject() const noexcept { return m_pMeshObject; }

private:
    CGameObject* m_pMeshObject = nullptr;
    StringA m_sMeshFileName;
};
