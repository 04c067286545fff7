#pragma once
#include "world/CInteractiveObjectComponent.h"

// A part of a shore base that carries one scene object of its own (a flag).
class CCustomBaseObject : public CInteractiveObjectComponent {
public:
    static const char TYPEID[];

    explicit CCustomBaseObject(CCompositeInteractiveObject* pOwner);

    void Transfer(EdaxArchive& ar) override;
    // "flag" and "flagvq" in any case make a cloth flag; other names nothing.
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    void LoadXml(XmlDocument& doc) override;
    TypeId GetTypeId() const override { return TYPEID; }

    CAbstract3DObject* GetCustomObject() const noexcept { return m_pCustomObject; }

private:
    CAbstract3DObject* m_pCustomObject = nullptr;
};
