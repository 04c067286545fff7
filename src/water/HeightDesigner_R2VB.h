#pragma once
#include "render/API3DVertexBuffer.h"
#include "render/VERTEXDECLARATION.h"
#include "water/HeightDesigner.h"

// The heights read through the render-to-vertex-buffer extension: the
// half-float target becomes vertex stream 0 of the grid's draw, with the
// grid coordinates in stream 1. Chosen only where the device offers the
// extension and no vertex texture fetch.
class HeightDesigner_R2VB : public HeightDesigner {
public:
    // Render state and values that drive the extension.
    static constexpr uint32_t kPointSizeState = 154;
    static constexpr uint32_t kExtensionOn = 0x70FF0001;
    static constexpr uint32_t kExtensionOff = 0x70FF0000;
    static constexpr uint32_t kStreamFromDisplacement = 0x71FF0000;
    static constexpr uint32_t kStreamRestore = 0x71FF0050;

    void FinishHeights() override {}
    bool Init(CSea3Object& sea) override;
    void ReleaseResources() override;
    void BeginGridStreams(const VertexStreamSlot& grid) override;
    void EndGridStreams() override;
    void BindHeightTexture(API3DEffect& effect) override { (void)effect; }

private:
    RefPtr<VERTEXDECLARATION> m_pDecl;
    RefPtr<API3DVertexBuffer> m_pDummyVB;
};
