#pragma once
#include "core/StringA.h"
#include "edax/EdaxStruct.h"
#include "water/SeaLookParams.h"

#include <cstdint>

// What both sea surfaces store about their looks: the active bump layers, the
// animated detail normal maps, the foam, wind and floor maps and the look
// block. The record opens no element: its fields land in the surface's.
class SeaProperties : public EdaxStruct {
public:
    // Bits of eBehaviour.
    static constexpr uint32_t kDetailBump = 1;
    static constexpr uint32_t kFarBump = 2;

    uint32_t eBehaviour = kDetailBump | kFarBump;
    // A numbered-file pattern; see NormalizeDetailBumpSequence.
    StringA sDetailBumpSequence{"SEA/NORMALMAPS/Default/%02d.tga"};
    float fDetailBumpPeriod = 1.0f;
    StringA sFoamTexture{"SEA/FOAM/default.dds"};
    StringA sWindMapTexture{"SEA/WindMap.dds"};
    StringA sFloorMapTexture{"SEA/FloorMap.dds"};
    float fFarBumpPeriod = 1.0f;
    float fMinProjAspect = 0.5f;
    SeaLookParams look;

    // Floats of the look block PackConstants starts with, and the most any
    // surface's block holds.
    static constexpr uint32_t kLookConstantCount = 34;
    static constexpr uint32_t kMaxConstantCount = 39;

    void Transfer(EdaxArchive& ar) override;
    // The constant block the sea's effects read (SS_SEA_PROPERTIES): the look
    // block from the foam distance on, then the surface's own values. Writes
    // at most kMaxConstantCount floats and returns how many.
    virtual uint32_t PackConstants(float* pOut) const;

    // Rules the owning surface applies. The wave direction goes to unit
    // length after every transfer and edit (a zero vector stays zero).
    void NormalizeWaveDir();
    // Before the detail frames load: backslashes become "/", and a pattern
    // without "%d" becomes its folder followed by "/%02d.dds" (a name
    // without a folder is taken as the folder).
    void NormalizeDetailBumpSequence();
};
