/*
 * Reads a base part's host index and its one custom object, which CreateItem makes from a class
 * id, then attaches that object as a child.
 */
#include "ambient/CCustomBaseObject.h"

#include "edax/EdaxObjectRef.h"
#include "edax/RecordField.h"
#include "springs/CFlagVQ.h"

const char CCustomBaseObject::TYPEID[] = "CCustomBaseObject::TYPEID";

CCustomBaseObject::CCustomBaseObject(CCompositeInteractiveObject* pOwner) : CInteractiveObjectComponent(pOwner) {}

void CCustomBaseObject::Transfer(EdaxArchive& ar)
{
    CInteractiveObjectComponent::Transfer(ar);
    RecordField(ar, m_nHostIndex, "location_idx");
    RecordField(ar, m_pCustomObject, "custom_object");
}

EdaxStruct* CCustomBaseObject::CreateItem(const StringA& sClassId)
{
    // Works on a lowered copy, so "Flag" and "FLAGVQ" both match.
    StringA sLower = sClassId;
    sLower.MakeLower();
    if (sLower == StringA("flag") || sLower == StringA("flagvq"))
        return new CFlagVQ();
    return nullptr;
}

void CCustomBaseObject::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    // A part without a custom object is allowed and simply gets no child.
    if (m_pCustomObject)
        AttachChild(m_pCustomObject);
}
