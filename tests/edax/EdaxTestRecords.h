#pragma once
// Records used by the edax tests, the fuzz target and the benchmark: one
// field of every transport type, and small parts reached through pointers.
#include "edax/EdaxObjectRef.h"
#include "edax/FieldName.h"

#include <cctype>

namespace edaxtest {

// Transfers one field under a literal name.
template <class T, class... Extra>
void Field(EdaxArchive& ar, T& value, const char* pszName, Extra&&... extra)
{
    const StringA sName(pszName);
    transport(ar, value, sName, sName, EdaxFieldId(pszName), std::forward<Extra>(extra)...);
}

struct Part : EdaxStruct {
    float m_fMass = 0.0f;
    StringA m_sLabel;

    void Transfer(EdaxArchive& ar) override
    {
        EdaxStruct::Transfer(ar);
        Field(ar, m_fMass, "mass");
        Field(ar, m_sLabel, "label");
    }
};

struct Tank : Part {
    int m_nVolume = 0;
    Part* m_pValve = nullptr;   // owned

    Tank() = default;
    Tank(const Tank&) = delete;
    Tank& operator=(const Tank&) = delete;
    ~Tank() override { delete m_pValve; }
    void Transfer(EdaxArchive& ar) override
    {
        Part::Transfer(ar);
        Field(ar, m_nVolume, "volume");
        Field(ar, m_pValve, "valve");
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
        Field(ar, m_sName, "name");
        Field(ar, m_fSpeed, "speed");
        Field(ar, m_dwMask, "mask", 0u, StringA("Detail bump:1;Far bump:2"));
        Field(ar, m_nCount, "count");
        Field(ar, m_bVisible, "visible");
        Field(ar, m_vSize, "size");
        Field(ar, m_vPosition, "position");
        Field(ar, m_vColor, "color", EDAX_F_COLOR);
        Field(ar, m_mPlacement, "placement");
        Field(ar, m_curve, "curve");
        Field(ar, m_curve2, "curve2");
        Field(ar, m_curve4, "curve4");
        Field(ar, m_part, "part");
        Field(ar, m_lstNames, "names");
        Field(ar, m_lstWaypoints, "waypoints");
        Field(ar, m_lstIds, "ids");
        Field(ar, m_lstPoints, "points");
        Field(ar, m_arrTags, "tags");
        Field(ar, m_arrWeights, "weights");
        Field(ar, m_arrSlots, "slots");
        Field(ar, m_arrLevels, "levels");
        Field(ar, m_arrCorners, "corners");
        Field(ar, m_lstParts, "parts");
        Field(ar, m_arrParts, "part_array");
        Field(ar, m_pMain, "main");
        Field(ar, m_lstRefs, "refs");
        Field(ar, m_arrRefs, "ref_array");
    }
};

} // namespace edaxtest
