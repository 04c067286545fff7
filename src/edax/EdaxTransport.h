#pragma once
#include "core/Array.h"
#include "core/List.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "core/TypedModifier.h"
#include "core/Vector.h"
#include "core/VectorModifier.h"
#include "core/XmlDocument.h"
#include "edax/EdaxArchive.h"
#include "edax/EdaxEditor.h"
#include "edax/EdaxStruct.h"

#include <concepts>
#include <cstdint>
#include <vector>

// The transports: one call per field, made from a record's Transfer. Each
// does what the archive asks for its one field (write it into the document,
// read it back, or hand it to the editor) and never lets a failure escape:
// a failed field is logged and the record goes on with its next field.
//
// Numbers pass the document's checked reader: a text that is not a number
// of the field's kind, not finite, negative for a count or outside the
// field's range is refused with a log line and the field keeps its value; a
// vector or matrix with a refused component keeps all of it.
//
// Missing elements on reading: numbers, vectors and flags become zero, the
// matrix the identity, curves and containers empty; texts and nested records
// keep their value, and EDAX_F_KEEP keeps any value. Zero and empty values
// are not written.

using Modifier = typedModifier<float>;
using Modifier2 = modifier2;
using Modifier4 = modifier4;

void transport(EdaxArchive& ar, StringA& sValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               uint32_t dwTypeFlags = 0);
void transport(EdaxArchive& ar, float& fValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               uint32_t dwTypeFlags = 0);
// sNames: the named values or bits the editor offers ("Locked:0;Limited:1;").
void transport(EdaxArchive& ar, uint32_t& dwValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               uint32_t dwTypeFlags = 0, const StringA& sNames = StringA());
void transport(EdaxArchive& ar, int& nValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               uint32_t dwTypeFlags = 0);
// The same with the range of what the field can physically mean: a number
// outside it is refused like one that is not a number, and the field keeps
// its value. Declared where the field is named:
//     RecordField(ar, m_fHP, "hp", NumberRange{0.001, 1e7});
void transport(EdaxArchive& ar, float& fValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               const NumberRange& range, uint32_t dwTypeFlags = 0);
void transport(EdaxArchive& ar, uint32_t& dwValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               const NumberRange& range, uint32_t dwTypeFlags = 0, const StringA& sNames = StringA());
void transport(EdaxArchive& ar, int& nValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               const NumberRange& range, uint32_t dwTypeFlags = 0);
void transport(EdaxArchive& ar, bool& bValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               uint32_t dwTypeFlags = 0);
void transport(EdaxArchive& ar, float2& vValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               uint32_t dwTypeFlags = 0);
void transport(EdaxArchive& ar, float3& vValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               uint32_t dwTypeFlags = 0);
void transport(EdaxArchive& ar, float4& vValue, const StringA& sName, const StringA& sCaption, uint32_t dwId,
               uint32_t dwTypeFlags = 0);
void transport(EdaxArchive& ar, float4x3& mValue, const StringA& sName, const StringA& sCaption, uint32_t dwId);
void transport(EdaxArchive& ar, Modifier& curve, const StringA& sName, const StringA& sCaption, uint32_t dwId);
void transport(EdaxArchive& ar, Modifier2& curve, const StringA& sName, const StringA& sCaption, uint32_t dwId);
void transport(EdaxArchive& ar, Modifier4& curve, const StringA& sName, const StringA& sCaption, uint32_t dwId);
// A nested record held by value; always written, kept when missing.
void transport(EdaxArchive& ar, EdaxStruct& record, const StringA& sName, const StringA& sCaption, uint32_t dwId);

void transport(EdaxArchive& ar, LIST<StringA>& lst, const StringA& sName, const StringA& sCaption, uint32_t dwId);
void transport(EdaxArchive& ar, LIST<float>& lst, const StringA& sName, const StringA& sCaption, uint32_t dwId);
void transport(EdaxArchive& ar, LIST<uint32_t>& lst, const StringA& sName, const StringA& sCaption, uint32_t dwId);
void transport(EdaxArchive& ar, LIST<float2>& lst, const StringA& sName, const StringA& sCaption, uint32_t dwId);
void transport(EdaxArchive& ar, ARRAY<StringA>& arr, const StringA& sName, const StringA& sCaption, uint32_t dwId);
void transport(EdaxArchive& ar, ARRAY<float>& arr, const StringA& sName, const StringA& sCaption, uint32_t dwId);
// Each element carries its position in "index"; reading stores by position.
void transport(EdaxArchive& ar, ARRAY<uint32_t>& arr, const StringA& sName, const StringA& sCaption, uint32_t dwId);
void transport(EdaxArchive& ar, ARRAY<int>& arr, const StringA& sName, const StringA& sCaption, uint32_t dwId);
void transport(EdaxArchive& ar, ARRAY<float2>& arr, const StringA& sName, const StringA& sCaption, uint32_t dwId);

namespace edaxdetail {

// Highest position an ARRAY<DWORD> element may name: item addresses carry
// positions in 16 bits, and a hostile index must not size the array.
constexpr uint32_t kMaxArrayIndex = 0xFFFF;

// Remembers what a field's transfer may move, so that a failure puts the
// document cursor, the owner and the tree item back before the next field.
class FieldGuard {
public:
    explicit FieldGuard(EdaxArchive& ar) noexcept;
    // Logs "Error while transfering struct ..." and restores the archive.
    void Fail(const StringA& sName, const StringA& sCaption) noexcept;

private:
    EdaxArchive& m_ar;
    EdaxStruct* m_pOwner;
    void* m_hItem;
    pugi::xml_node m_nodeCursor;
};

template <class Fn>
void Guarded(EdaxArchive& ar, const StringA& sName, const StringA& sCaption, Fn&& fn) noexcept
{
    FieldGuard guard(ar);
    try {
        fn();
    } catch (...) {
        guard.Fail(sName, sCaption);
    }
}

// The editor steps of a field, when the archive asks for an editor operation
// and an editor is registered.
void EditField(EdaxArchive& ar, const EdaxField& field);

// The editor's view of a container of records.
template <class C>
typename C::iterator NthOf(C& c, uint32_t dwIndex)
{
    auto it = c.begin();
    for (uint32_t i = 0; i < dwIndex && it != c.end(); ++i)
        ++it;
    return it;
}

template <class S>
EdaxRecordItems RecordItemsOf(LIST<S>& lst)
{
    EdaxRecordItems items;
    items.dwCount = lst.GetSize();
    items.pList = &lst;
    items.pEdit = &lst;
    items.pfnItem = [](const void* p, uint32_t i) -> EdaxStruct* {
        return &const_cast<LIST<S>*>(static_cast<const LIST<S>*>(p))->At(i);
    };
    items.pfnAppend = [](void* p) { static_cast<LIST<S>*>(p)->AddTail(S{}); };
    items.pfnClear = [](void* p) { static_cast<LIST<S>*>(p)->Clear(); };
    items.pfnRemove = [](void* p, uint32_t i) {
        LIST<S>& l = *static_cast<LIST<S>*>(p);
        if (i < l.GetSize())
            l.Erase(NthOf(l, i).GetNode());
    };
    return items;
}

template <class S>
EdaxRecordItems RecordItemsOf(ARRAY<S>& arr)
{
    EdaxRecordItems items;
    items.dwCount = arr.GetSize();
    items.pList = &arr;
    items.pEdit = &arr;
    items.pfnItem = [](const void* p, uint32_t i) -> EdaxStruct* {
        return &(*const_cast<ARRAY<S>*>(static_cast<const ARRAY<S>*>(p)))[i];
    };
    items.pfnAppend = [](void* p) { static_cast<ARRAY<S>*>(p)->AddNew(); };
    items.pfnClear = [](void* p) { static_cast<ARRAY<S>*>(p)->SetSize(0); };
    items.pfnRemove = [](void* p, uint32_t i) {
        ARRAY<S>& a = *static_cast<ARRAY<S>*>(p);
        if (i < a.GetSize())
            a.RemoveAt(i);
    };
    return items;
}

template <class T>
EdaxRecordItems RecordItemsOf(LIST<T*>& lst)
{
    EdaxRecordItems items;
    items.dwCount = lst.GetSize();
    items.pList = &lst;
    items.pEdit = &lst;
    items.pfnItem = [](const void* p, uint32_t i) -> EdaxStruct* {
        return static_cast<const LIST<T*>*>(p)->At(i);
    };
    items.pfnAppend = [](void* p) { static_cast<LIST<T*>*>(p)->AddTail(nullptr); };
    items.pfnClear = [](void* p) { static_cast<LIST<T*>*>(p)->Clear(); };
    items.pfnRemove = [](void* p, uint32_t i) {
        LIST<T*>& l = *static_cast<LIST<T*>*>(p);
        if (i < l.GetSize())
            l.Erase(NthOf(l, i).GetNode());
    };
    return items;
}

template <class T>
EdaxRecordItems RecordItemsOf(ARRAY<T*>& arr)
{
    EdaxRecordItems items;
    items.dwCount = arr.GetSize();
    items.pList = &arr;
    items.pEdit = &arr;
    items.pfnItem = [](const void* p, uint32_t i) -> EdaxStruct* {
        return (*static_cast<const ARRAY<T*>*>(p))[i];
    };
    items.pfnAppend = [](void* p) { static_cast<ARRAY<T*>*>(p)->Add(nullptr); };
    items.pfnClear = [](void* p) { static_cast<ARRAY<T*>*>(p)->SetSize(0); };
    items.pfnRemove = [](void* p, uint32_t i) {
        ARRAY<T*>& a = *static_cast<ARRAY<T*>*>(p);
        if (i < a.GetSize())
            a.RemoveAt(i);
    };
    return items;
}

// Appends the record's element and writes its fields beneath it in the
// archive's mode.
void WriteRecord(EdaxArchive& ar, XmlDocument& doc, EdaxStruct& record, const StringA& sName);

template <class S>
void ReadRecordItems(XmlDocument& doc, const StringA& sName, auto&& fnAppend)
{
    if (!doc.EnterChild(sName.c_str()))
        return;
    do {
        S& item = fnAppend();
        item.LoadXml(doc);
    } while (doc.NextSibling(sName.c_str()));
}

} // namespace edaxdetail

// Lists and arrays of records held by value: one element per item, each
// holding the item's fields.
template <class S>
    requires std::derived_from<S, EdaxStruct>
void transport(EdaxArchive& ar, LIST<S>& lst, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    edaxdetail::Guarded(ar, sName, sCaption, [&] {
        if (XmlDocument* pDoc = ar.GetDocument()) {
            if (ar.IsWriting()) {
                for (S& item : lst)
                    edaxdetail::WriteRecord(ar, *pDoc, item, sName);
            } else {
                lst.Clear();
                edaxdetail::ReadRecordItems<S>(*pDoc, sName, [&]() -> S& { return lst.AddTail(S{})->value; });
            }
        }
        if (ar.IsEditor()) {
            EdaxRecordItems items = edaxdetail::RecordItemsOf(lst);
            edaxdetail::EditField(ar, {sName, sCaption, dwId, 0, nullptr, EdaxFieldType::RecordList, &items});
        }
    });
}

template <class S>
    requires std::derived_from<S, EdaxStruct>
void transport(EdaxArchive& ar, ARRAY<S>& arr, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    edaxdetail::Guarded(ar, sName, sCaption, [&] {
        if (XmlDocument* pDoc = ar.GetDocument()) {
            if (ar.IsWriting()) {
                for (S& item : arr)
                    edaxdetail::WriteRecord(ar, *pDoc, item, sName);
            } else {
                arr.SetSize(0);
                edaxdetail::ReadRecordItems<S>(*pDoc, sName, [&]() -> S& { return *arr.AddNew(); });
            }
        }
        if (ar.IsEditor()) {
            EdaxRecordItems items = edaxdetail::RecordItemsOf(arr);
            edaxdetail::EditField(ar, {sName, sCaption, dwId, 0, nullptr, EdaxFieldType::RecordArray, &items});
        }
    });
}

// Records owned through pointers and built by their owner from files of their
// own (a physics model's actors and joints): the record's data passes leave
// them to the owner, which writes them where they came from; the editor shows
// them as a list view, each item opening its own editor.
template <class T>
    requires std::derived_from<T, EdaxStruct>
void transport(EdaxArchive& ar, std::vector<T*>& vec, const StringA& sName, const StringA& sCaption, uint32_t dwId)
{
    edaxdetail::Guarded(ar, sName, sCaption, [&] {
        EdaxRecordItems items;
        items.dwCount = uint32_t(vec.size());
        items.pfnItem = [](const void* pList, uint32_t dwIndex) -> EdaxStruct* {
            return (*static_cast<const std::vector<T*>*>(pList))[dwIndex];
        };
        items.pList = &vec;
        edaxdetail::EditField(ar, {sName, sCaption, dwId, 0, nullptr, EdaxFieldType::OwnedRecords, &items});
    });
}
