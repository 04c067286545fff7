/*
 * Carries out clears, instanced draws, image saving and cube-map projection on the objects of the
 * device layer. Saving a texture runs from the file kind to an image format, then through
 * ReadTextureImage into a CPU-side image that is written out. The projection reads its faces
 * through ReadFaceFloats, which widens half floats where needed. The functions share no state of
 * their own, but the instanced draw changes stream frequencies on the device and has to restore
 * them.
 */
#include "render/dx9/DeviceOperations_dx9c.h"

#include "core/Logger.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/ImageFile.h"
#include "platform/gpu/SphericalHarmonics.h"
#include "render/VERTEXDECLARATION.h"
#include "render/dx9/DeviceConversions_dx9c.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace dx9c {
namespace {

constexpr const char* kDeviceOperationsdx9cLog = "API\\dx9c.API3D";
constexpr uint32_t kShOrder = 6;

// Rebuilds the value from 1 sign, 5 exponent and 10 mantissa bits. For example 0x3C00 has exponent
// 15 and mantissa 0, so it gives 1024 * 2^-10 = 1.
float HalfToFloat(uint16_t h)
{
    const uint32_t sign = (h >> 15) & 1, exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
    float value;
    // Zero and subnormal halves have no implied leading bit, so the mantissa is scaled by 2^-24
    // directly; the normal case adds that bit as 0x400.
    if (exponent == 0)
        value = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        value = mantissa ? NAN : INFINITY;
    else
        value = std::ldexp(float(mantissa | 0x400), int(exponent) - 25);
    return sign ? -value : value;
}

// Level 0 of one face as R, G, B, A floats.
bool ReadFaceFloats(gpu::Texture& texture, uint32_t face, std::vector<float>& out)
{
    gpu::LevelDesc desc;
    gpu::LockedBox box;
    // The description is fetched before the lock, so a failure on either call leaves nothing
    // locked here.
    if (!texture.GetLevelDesc(0, desc) || !texture.Lock(face, 0, box, gpu::LOCK_READONLY))
        return false;
    const size_t count = size_t(desc.width) * desc.height * 4;
    out.resize(count);
    for (uint32_t row = 0; row < desc.height; ++row) {
        // Source rows start rowPitch bytes apart, which may be more than the texels need, while
        // the output is packed with width * 4 floats per row.
        const uint8_t* pRow = static_cast<const uint8_t*>(box.pBits) + size_t(row) * box.rowPitch;
        float* pOut = out.data() + size_t(row) * desc.width * 4;
        // Full floats are copied as 16 bytes per texel. Any other format is read as four halves,
        // so callers must admit only the two floating-point formats, as ProjectCubeMapSH does.
        if (desc.format == gpu::FMT_A32B32G32R32F) {
            std::memcpy(pOut, pRow, size_t(desc.width) * 16);
            continue;
        }
        for (uint32_t i = 0; i < desc.width * 4; ++i) {
            uint16_t h;
            std::memcpy(&h, pRow + i * 2, 2);
            pOut[i] = HalfToFloat(h);
        }
    }
    texture.Unlock(face, 0);
    return true;
}

} // namespace

void ClearTexture(gpu::Device& device, gpu::Texture& texture, const float4& color, const gpu::Rect* pRect)
{
    if (texture.GetType() != gpu::RT_TEXTURE && texture.GetType() != gpu::RT_CUBE)
        return;
    const uint32_t argb = PackColor(&color);
    for (uint32_t face = 0; face < texture.GetFaceCount(); ++face) {
        for (uint32_t level = 0; level < texture.GetLevelCount(); ++level) {
            if (auto pSurface = gpu::Surface::OfTexture(texture, face, level))
                device.ColorFill(*pSurface, pRect, argb);
        }
    }
}

void DrawIndexedInstanced(gpu::Device& device, const VERTEXDECLARATION* pDecl, uint32_t type, uint32_t instanceCount,
                          uint32_t minIndex, uint32_t startIndex, uint32_t numVertices, int32_t baseVertex,
                          uint32_t primitiveCount)
{
    // The cap keeps s inside the declaration's per-stream array.
    const uint32_t nStreams = pDecl ? std::min(pDecl->m_nStreams, VERTEXDECLARATION::kMaxStreams) : 1;
    for (uint32_t s = 0; s < nStreams; ++s) {
        const bool bInstanced = pDecl && pDecl->m_StreamInstanced[s] != 0;
        // For 50 instances an indexed stream gets INDEXEDDATA | 50 and repeats its geometry 50
        // times, while an instanced stream steps one element per instance.
        device.SetStreamSourceFreq(s, bInstanced ? gpu::STREAMSOURCE_INSTANCEDATA | 1u
                                                 : gpu::STREAMSOURCE_INDEXEDDATA | instanceCount);
    }
    device.DrawIndexedPrimitive(type, baseVertex, minIndex, numVertices, startIndex, primitiveCount);
    // Stream frequencies stay set on the device after a draw, so leaving them would turn later
    // ordinary draws into instanced ones.
    for (uint32_t s = 0; s < nStreams; ++s)
        device.SetStreamSourceFreq(s, 1);
}

bool ReadTextureImage(gpu::Texture& texture, bool bAllLevels, gpu::Image& image)
{
    const gpu::TextureDesc& desc = texture.GetDesc();
    image = gpu::Image{};
    image.info.width = desc.width;
    image.info.height = desc.height;
    image.info.depth = desc.type == gpu::RT_VOLUME ? desc.depth : 1;
    image.info.mipLevels = bAllLevels ? desc.levels : 1;
    image.info.format = desc.format;
    // A single-image read takes only face 0, so a cube must be described as a plain 2D texture.
    image.info.type = bAllLevels ? desc.type : gpu::RT_TEXTURE;
    image.faces = bAllLevels ? texture.GetFaceCount() : 1;
    if (!image.Allocate())
        return false;
    for (uint32_t face = 0; face < image.faces; ++face) {
        for (uint32_t level = 0; level < image.info.mipLevels; ++level) {
            gpu::LockedBox box;
            // A failure here can leave earlier levels already filled in, so the image is usable
            // only when the result is true.
            if (!texture.Lock(face, level, box, gpu::LOCK_READONLY))
                return false;
            std::memcpy(image.Level(face, level), box.pBits, image.LevelSize(level));
            texture.Unlock(face, level);
        }
    }
    return true;
}

bool SaveTextureToFile(gpu::Texture& texture, const StringA& sPath, uint32_t dwKind)
{
    if (texture.GetType() != gpu::RT_TEXTURE && texture.GetType() != gpu::RT_CUBE)
        return false;
    const gpu::ImageFileFormat format = SaveFormatForFileKind(dwKind);
    gpu::Image image;
    // Only DDS asks for all faces and levels. The file is written only after the read has
    // succeeded.
    return ReadTextureImage(texture, format == gpu::IFF_DDS, image) &&
           gpu::SaveImageFile(sPath.c_str(), image, format);
}

bool SaveSurfaceToFile(gpu::Surface& surface, const StringA& sPath, uint32_t dwKind)
{
    gpu::Image image;
    return surface.ReadImage(image) && gpu::SaveImageFile(sPath.c_str(), image, SaveFormatForFileKind(dwKind));
}

bool ProjectCubeMapSH(gpu::Texture& texture, const StringA& sName, float* pRed, float* pGreen, float* pBlue)
{
    if (texture.GetType() != gpu::RT_CUBE || texture.GetLevelCount() < 1)
        return false;
    gpu::LevelDesc desc;
    const bool bDesc = texture.GetLevelDesc(0, desc);
    // These are the two layouts ReadFaceFloats can decode. A failed description takes the same
    // logged exit.
    if (!bDesc || (desc.format != gpu::FMT_A16B16G16R16F && desc.format != gpu::FMT_A32B32G32R32F)) {
        Logger& logger = Logger::Instance();
        if (logger.IsEnabled(Logger::Error))
            logger.Log(Logger::Error, kDeviceOperationsdx9cLog, __LINE__, "HDRI texture \"%s\" for PRT has not HDR foramt!!",
                       sName.c_str());
        return false;
    }
    // The vectors own the face data and pFaces merely points into them, so they must live,
    // unresized, until the projection returns.
    std::vector<float> faces[6];
    const float* pFaces[6];
    for (uint32_t face = 0; face < 6; ++face) {
        if (!ReadFaceFloats(texture, face, faces[face]))
            return false;
        pFaces[face] = faces[face].data();
    }
    return gpu::ProjectCubeMapSh(kShOrder, desc.width, pFaces, pRed, pGreen, pBlue);
}

} // namespace dx9c
