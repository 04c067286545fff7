#pragma once
// Device operations of the Direct3D 9 back end that work on the objects of
// the GL device layer: texture clears, instanced draws with stream
// frequencies, saving images and the spherical-harmonics projection of
// floating-point cube maps.

#include "core/StringA.h"
#include "core/Vector.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Image.h"

#include <cstdint>

class VERTEXDECLARATION;

namespace dx9c {

// Fills every level (and every face of a cube) with one colour; other kinds
// are ignored. rect limits the fill on every level (null: everything).
void ClearTexture(gpu::Device& device, gpu::Texture& texture, const float4& color, const gpu::Rect* pRect);

// Streams the declaration marks as per-instance advance once per instance,
// the others repeat for instanceCount instances; every stream's frequency
// is back to 1 afterwards. Without a declaration stream 0 alone is indexed.
void DrawIndexedInstanced(gpu::Device& device, const VERTEXDECLARATION* pDecl, uint32_t type, uint32_t instanceCount,
                          uint32_t minIndex, uint32_t startIndex, uint32_t numVertices, int32_t baseVertex,
                          uint32_t primitiveCount);

// Every face and level of a texture (level 0 of face 0 for image kinds other
// than DDS) in the Direct3D layout of its format; false when a level cannot
// be read.
bool ReadTextureImage(gpu::Texture& texture, bool bAllLevels, gpu::Image& image);
// Writes a 2D or cube texture in the interface's file kind (Direct3D's
// numbering: 0 and 2 BMP, 1 JPG, 3 PNG, 4 DDS); volumes write nothing.
bool SaveTextureToFile(gpu::Texture& texture, const StringA& sPath, uint32_t dwKind);
bool SaveSurfaceToFile(gpu::Surface& surface, const StringA& sPath, uint32_t dwKind);

// Order-6 projection (36 coefficients per channel) of a cube texture whose
// level 0 is A16B16G16R16F or A32B32G32R32F; any other texture gives false,
// a non-floating-point cube logs that it has no HDR format.
bool ProjectCubeMapSH(gpu::Texture& texture, const StringA& sName, float* pRed, float* pGreen, float* pBlue);

} // namespace dx9c
