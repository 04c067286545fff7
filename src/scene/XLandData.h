#pragma once
// The land patches of a mesh: two trees of bounding circles over land faces,
// present when m_bHasLand is set.

#include "scene/LANDCIRCLENODE.h"

#include <cstdint>
#include <memory>

class XLandData : public VQStruct {
public:
    uint32_t m_bHasLand = 0;                          // 1
    std::unique_ptr<LANDCIRCLENODE> m_pFirstTree;     // 2
    std::unique_ptr<LANDCIRCLENODE> m_pSecondTree;    // 3

    XLandData() = default;
    XLandData(const XLandData& other);
    XLandData& operator=(const XLandData& other);
    ~XLandData() override;

    void Transfer(VQArchive& ar) override;

private:
    static void TransferTree(uint16_t wTag, LANDCIRCLENODE* pTree, VQArchive& ar);
};
