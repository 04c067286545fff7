/*
 * Defines records whose Transfer methods pass their fields, one by one, to an archive under fixed
 * names. Part and Tank are the small building blocks, and CreatePart turns a class name into one
 * of them on the heap. AllFields holds them by value, in lists and through pointers, next to plain
 * values, vectors and curves. Records with raw pointers own what these point to, so they cannot be
 * copied and free their items on destruction.
 */
#pragma once
// Records used by the edax tests, the fuzz target and the benchmark: one
// field of every transport type, and small parts reached through pointers.
#include "edax/EdaxObjectRef.h"
#include "edax/FieldName.h"
#include "edax/RecordField.h"

#include <cctype>

namespace edaxtest {

struct Part : EdaxStruct {
    float m_fMass = 0.0f;
    StringA m_sLabel;

    void Transfer(EdaxArchive& ar) override
    {
        EdaxStruct::Transfer(ar);
        RecordField(ar, m_fMass, "mass");
        RecordField(ar, m_sLabel, "label");
    }
};

struct Tank : Part {
    int m_nVolume = 0;
    // May itself hold a Tank, whose valve is then freed in turn by the virtual destructor.
    Part* m_pValve = nullptr;   // owned

    Tank() = default;
    // A copy would share m_pValve, and both destructors would delete it.
    Tank(const Tank&) = delete;
    Tank& operator=(const Tank&) = delete;
    ~Tank() override { delete m_pValve; }
    void Transfer(EdaxArchive& ar) override
    {
        // The inherited fields go first, so a tank carries "mass" and "label" ahead of its own
        // two.
        Part::Transfer(ar);
        RecordField(ar, m_nVolume, "volume");
        RecordField(ar, m_pValve, "valve");
    }
    EdaxStruct* CreateItem(const StringA& sClassId) override;
};

// Accepts "part" and "tank", in any letter case.
inline EdaxStruct* CreatePart(const StringA& sClassId)
{
    StringA sId = sClassId;
    sId.MakeLower();
    if (sId == "part")
        return new Part;
    if (sId == "tank")
        return new Tank;
    return nullptr;
}

// Defined down here because of a circle: CreatePart needs the complete Tank for its new, and this
// method needs CreatePart.
inline EdaxStruct* Tank::CreateItem(const StringA& sClassId)
{
    return CreatePart(sClassId);
}

struct AllFields : EdaxStruct {
    StringA m_sName;
    float m_fSpeed = 0.0f;
    uint32_t m_dwMask = 0;
    int m_nCount = 0;
    bool m_bVisible = false;
    float2 m_vSize;
    float3 m_vPosition;
    float4 m_vColor;
    float4x3 m_mPlacement = float4x3::Identity();
    Modifier m_curve;
    Modifier2 m_curve2;
    Modifier4 m_curve4;
    Part m_part;
    LIST<StringA> m_lstNames;
    LIST<float> m_lstWaypoints;
    LIST<uint32_t> m_lstIds;
    LIST<float2> m_lstPoints;
    ARRAY<StringA> m_arrTags;
    ARRAY<float> m_arrWeights;
    ARRAY<uint32_t> m_arrSlots;
    ARRAY<int> m_arrLevels;
    ARRAY<float2> m_arrCorners;
    LIST<Part> m_lstParts;
    ARRAY<Part> m_arrParts;
    Part* m_pMain = nullptr;          // owned, as are the items below
    LIST<Part*> m_lstRefs;
    ARRAY<Part*> m_arrRefs;

    AllFields() = default;
    AllFields(const AllFields&) = delete;
    AllFields& operator=(const AllFields&) = delete;
    ~AllFields() override { DeleteReferenced(); }

    // Frees the items held through pointers and leaves null and empty lists behind, so it can be
    // called before a reload and again by the destructor without deleting twice. Null entries do
    // no harm, and a Tank held as a Part is destroyed as a Tank.
    void DeleteReferenced()
    {
        delete m_pMain;
        m_pMain = nullptr;
        for (Part* p : m_lstRefs)
            delete p;
        m_lstRefs.Clear();
        for (Part* p : m_arrRefs)
            delete p;
        m_arrRefs.SetSize(0);
    }

    EdaxStruct* CreateItem(const StringA& sClassId) override { return CreatePart(sClassId); }

    void Transfer(EdaxArchive& ar) override
    {
        EdaxStruct::Transfer(ar);
        RecordField(ar, m_sName, "name");
        RecordField(ar, m_fSpeed, "speed");
        // The extra arguments are a default of 0 and a text that labels the values 1 and 2.
        RecordField(ar, m_dwMask, "mask", 0u, StringA("Detail bump:1;Far bump:2"));
        RecordField(ar, m_nCount, "count");
        RecordField(ar, m_bVisible, "visible");
        RecordField(ar, m_vSize, "size");
        RecordField(ar, m_vPosition, "position");
        RecordField(ar, m_vColor, "color", EDAX_F_COLOR);
        RecordField(ar, m_mPlacement, "placement");
        RecordField(ar, m_curve, "curve");
        RecordField(ar, m_curve2, "curve2");
        RecordField(ar, m_curve4, "curve4");
        // Held by value, so it is a plain Part. "main", "refs" and "ref_array" below hold pointers
        // and can therefore also carry a Tank made by CreateItem.
        RecordField(ar, m_part, "part");
        RecordField(ar, m_lstNames, "names");
        RecordField(ar, m_lstWaypoints, "waypoints");
        RecordField(ar, m_lstIds, "ids");
        RecordField(ar, m_lstPoints, "points");
        RecordField(ar, m_arrTags, "tags");
        RecordField(ar, m_arrWeights, "weights");
        RecordField(ar, m_arrSlots, "slots");
        RecordField(ar, m_arrLevels, "levels");
        RecordField(ar, m_arrCorners, "corners");
        RecordField(ar, m_lstParts, "parts");
        RecordField(ar, m_arrParts, "part_array");
        RecordField(ar, m_pMain, "main");
        RecordField(ar, m_lstRefs, "refs");
        RecordField(ar, m_arrRefs, "ref_array");
    }
};

} // namespace edaxtest
