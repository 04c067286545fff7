#pragma once
#include "water/HeightDesigner.h"

// The heights on the Direct3D 10 device: the sea's vertex shader samples the
// half-float target itself, so there is no conversion and no stream
// binding. The target is blanked before the base quad and, through
// ClearHeights, once the surface has drawn.
class HeightDesignerDX10 : public HeightDesigner {
public:
    void FinishHeights() override {}
    bool Init(CSea3Object& sea) override;
    void BeginGridStreams(const VertexStreamSlot& grid) override { (void)grid; }
    void EndGridStreams() override {}
    // TEX_HEIGHTMAP is the heights target itself.
    void BindHeightTexture(API3DEffect& effect) override;
    // Blanks the heights target; the device's targets stay as they were.
    void ClearHeights();

protected:
    // The base quad reads neither the grid's size nor a corner table.
    void SetQuadValues(API3DEffect& effect) override { (void)effect; }
    void OnHeightsBound() override;
    bool PatchesTakeTargetSize() const override { return false; }
};
