#pragma once
#include "water/HeightDesigner.h"

// The heights read by vertex texture fetch: the half-float target is
// converted into a 32-bit float target the grid's vertex shader samples.
class HeightDesigner_SM30 : public HeightDesigner {
public:
    void FinishHeights() override;
    bool Init(CSea3Object& sea) override;
    void ReleaseResources() override;
    void BeginGridStreams(const VertexStreamSlot& grid) override;
    void EndGridStreams() override;
    void BindHeightTexture(API3DEffect& effect) override;

    const RenderTargetSet& GetHeightsF32() const noexcept { return m_HeightsF32; }

private:
    RenderTargetSet m_HeightsF32;
};
