#pragma once
#include "edax/EdaxTransport.h"

#include <concepts>

// Records held through pointers, whose class varies: each is stored as a
// reference element with the class id ("clsid") and either the record's
// fields in place or the name of a file of its own ("ref"). Reading creates
// the record through the owner's factory (EdaxStruct::CreateItem).

// Writes one reference element for the record; a null record writes nothing.
void EdaxWriteObjectRef(EdaxArchive& ar, EdaxStruct* pRecord, const StringA& sName);

namespace edaxdetail {

// With the cursor on a reference element: asks the archive's owner for the
// record its "clsid" names (null when unknown) and stamps the class id on
// it. Throws 0 when there is no "clsid".
EdaxStruct* CreateReferenced(EdaxArchive& ar);
// Reads the created record's fields, in place or from its "ref" file. False
// when the file could not be read or was refused (outside the data folders,
// a reference cycle, nesting too deep): the caller destroys the record.
bool LoadReferenced(EdaxArchive& ar, EdaxStruct& record);
// Logs a factory answer that is not of the field's class.
void ReportWrongClass(EdaxArchive& ar, const EdaxStruct& record);

} // namespace edaxdetail

// With the cursor on a reference element: creates and reads the record and
// stores it into the field. The record the field held before is not
// destroyed. Throws 0 when the element has no "clsid" or the owner knows no
// such class (the field then holds null).
template <class T>
    requires std::derived_from<T, EdaxStruct>
void EdaxReadObjectRef(EdaxArchive& ar, T** ppField)
{
    EdaxStruct* pCreated = edaxdetail::CreateReferenced(ar);
    T* pRecord = dynamic_cast<T*>(pCreated);
    if (pCreated && !pRecord) {
        edaxdetail::ReportWrongClass(ar, *pCreated);
        delete pCreated;
    }
    *ppField = pRecord;
    if (!pRecord)
        throw 0;
    if (!edaxdetail::LoadReferenced(ar, *pRecord)) {
        delete pRecord;
        *ppField = nullptr;
    }
}

namespace edaxdetail {

template <class T>
void ReadReferenceItems(EdaxArchive& ar, XmlDocument& doc, const StringA& sName, auto&& fnAppend)
{
    if (!doc.EnterChild(sName.c_str()))
        return;
    do {
        T** ppSlot = fnAppend();
        EdaxReadObjectRef(ar, ppSlot);
    } while (doc.NextSibling(sName.c_str()));
}

} // namespace edaxdetail

// Reads a LIST<T*> from the cursor's children of that name. The list is
// emptied first; the records it pointed to are not destroyed.
template <class T>
void EdaxReadObjectRefList(LIST<T*>& lst, EdaxArchive& ar, const StringA& sName)
{
    lst.Clear();
    if (XmlDocument* pDoc = ar.GetDocument())
        edaxdetail::ReadReferenceItems<T>(ar, *pDoc, sName, [&]() { return &lst.AddTail(nullptr)->value; });
}

namespace edaxdetail {

// Logs a reference element that gave no record (its class unknown to the
// owner, or unreadable) and is skipped.
void ReportSkippedReference(EdaxArchive& ar, const StringA& sName);
// The class id the element at the cursor names (empty without one).
StringA ReferencedClassId(XmlDocument& doc);

} // namespace edaxdetail

// Marks a list of records held through pointers in which an element of a
// class the owner does not know (or one that cannot be read) is logged and
// skipped while the rest of the list is read.
struct EdaxSkipUnknown {};

// Reads a LIST<T*> as EdaxReadObjectRefList does, skipping the elements that
// give no record instead of ending there.
template <class T>
void EdaxReadObjectRefListSkipping(LIST<T*>& lst, EdaxArchive& ar, const StringA& sName)
{
    lst.Clear();
    XmlDocument* pDoc = ar.GetDocument();
    if (!pDoc || !pDoc->EnterChild(sName.c_str()))
        return;
    do {
        const pugi::xml_node element = pDoc->GetCursor();
        EdaxStruct* const pOwner = ar.m_pOwner;
        T* pRecord = nullptr;
        try {
            EdaxReadObjectRef(ar, &pRecord);
        } catch (...) {
            pRecord = nullptr;
        }
        ar.m_pOwner = pOwner;
        pDoc->GetCursor() = element;
        if (pRecord)
            lst.AddTail(pRecord);
        else
            edaxdetail::ReportSkippedReference(ar, sName);
    } while (pDoc->NextSibling(sName.c_str()));
}

template <class T>
void EdaxReadObjectList(ARRAY<T*>& arr, EdaxArchive& ar, const StringA& sName)
{
    arr.SetSize(0);
    if (XmlDocument* pDoc = ar.GetDocument())
        edaxdetail::ReadReferenceItems<T>(ar, *pDoc, sName, [&]() { return arr.Add(nullptr); });
}

// A single pointer field: one reference element, none for null. A missing
// element leaves the pointer as it was.
template <class T>
    requires std::derived_from<T, EdaxStruct>
void transport(EdaxArchive& ar, T*& pValue, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    edaxdetail::Guarded(ar, sName, sCaption, [&] {
        if (XmlDocument* pDoc = ar.GetDocument()) {
            if (ar.IsWriting()) {
                EdaxWriteObjectRef(ar, pValue, sName);
            } else if (pDoc->EnterChild(sName.c_str())) {
                EdaxReadObjectRef(ar, &pValue);
                pDoc->LeaveChild();
            }
        }
        if (ar.IsEditor()) {
            EdaxRecordItems items;
            items.dwCount = 1;
            items.pList = &pValue;
            items.pfnItem = [](const void* p, uint32_t) -> EdaxStruct* { return *static_cast<T* const*>(p); };
            edaxdetail::EditField(ar, {sName, sCaption, dwId, 0, nullptr, EdaxFieldType::Reference, &items});
        }
    });
}

namespace edaxdetail {

template <class T>
void TransportRefList(EdaxArchive& ar, LIST<T*>& lst, const StringA& sName, const StringA& sCaption, uint32_t dwId,
                      bool bSkipUnknown)
{
    Guarded(ar, sName, sCaption, [&] {
        if (ar.GetDocument()) {
            if (ar.IsWriting()) {
                for (T* pItem : lst)
                    EdaxWriteObjectRef(ar, pItem, sName);
            } else if (bSkipUnknown) {
                EdaxReadObjectRefListSkipping(lst, ar, sName);
            } else {
                EdaxReadObjectRefList(lst, ar, sName);
            }
        }
        if (ar.IsEditor()) {
            EdaxRecordItems items = RecordItemsOf(lst);
            EditField(ar, {sName, sCaption, dwId, 0, nullptr, EdaxFieldType::ReferenceList, &items});
        }
    });
}

} // namespace edaxdetail

// Lists and arrays of record pointers: one reference element per non-null
// item. A failed element ends the reading with a null item in its place.
template <class T>
    requires std::derived_from<T, EdaxStruct>
void transport(EdaxArchive& ar, LIST<T*>& lst, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    edaxdetail::TransportRefList(ar, lst, sName, sCaption, dwId, false);
}

// A list marked EdaxSkipUnknown reads past the elements that give no record.
template <class T>
    requires std::derived_from<T, EdaxStruct>
void transport(EdaxArchive& ar, LIST<T*>& lst, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               EdaxSkipUnknown)
{
    edaxdetail::TransportRefList(ar, lst, sName, sCaption, dwId, true);
}

template <class T>
    requires std::derived_from<T, EdaxStruct>
void transport(EdaxArchive& ar, ARRAY<T*>& arr, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    edaxdetail::Guarded(ar, sName, sCaption, [&] {
        if (ar.GetDocument()) {
            if (ar.IsWriting()) {
                for (T* pItem : arr)
                    EdaxWriteObjectRef(ar, pItem, sName);
            } else {
                EdaxReadObjectList(arr, ar, sName);
            }
        }
        if (ar.IsEditor()) {
            EdaxRecordItems items = edaxdetail::RecordItemsOf(arr);
            edaxdetail::EditField(ar, {sName, sCaption, dwId, 0, nullptr, EdaxFieldType::ReferenceArray, &items});
        }
    });
}
