/*
 * Creates, restores, locks and describes a device texture for the two-dimensional, cube and volume
 * kinds. The constructor settles m_sName and m_Params, and Restore rebuilds the device texture
 * from those two, so it can be released and made again later. The name decides the route: a
 * created name leads to RestoreEmpty, any other to RestoreFromFile. Locks go to m_pStaging when
 * one is set and otherwise map the device texture, and the unlock makes the same choice, so the
 * staging must not be swapped while a lock is open.
 */
#include "render/dx9/API3DBaseTexture_dx9c.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/ImageFile.h"
#include "platform/gpu/Texture.h"
#include "render/CAPID3D.h"
#include "render/dx9/API3DSurface_dx9c.h"
#include "render/dx9/DeviceUse_dx9c.h"
#include "render/dx9/ResourceConversions_dx9c.h"

#include <cstring>

namespace {

const char* const kAPI3DBaseTexturedx9cLog = "API\\dx9c.API3D";

// Zero and negative values both give the fallback, so a negative parameter never turns into a huge
// unsigned size.
uint32_t ToCount(int32_t value, uint32_t fallback) { return value > 0 ? uint32_t(value) : fallback; }

template <class... Args>
void LogTextureError(int nLine, const char* pszFormat, Args... args)
{
    Logger& logger = Logger::Instance();
    if (logger.IsEnabled(Logger::Error))
        logger.Log(Logger::Error, kAPI3DBaseTexturedx9cLog, nLine, pszFormat, args...);
}

} // namespace

const char* API3DBaseTexture_dx9c::CreatedName(gpu::ResourceType type)
{
    return type == gpu::RT_CUBE ? "??CREATED_CUBE??" : type == gpu::RT_VOLUME ? "??CREATED_VOLUME??" : "??CREATED??";
}

API3DBaseTexture_dx9c::API3DBaseTexture_dx9c(gpu::ResourceType type, const StringA& sPath,
                                             const TextureLoadParams& params)
    : API3DResource_dx9c(params.AccessClass), m_type(type)
{
    m_Params = params;
    m_Params.InitialData = nullptr; // the caller's data need not outlive the call
    if (sPath.IsEmpty()) {
        m_sName = CreatedName(type);
        if (type == gpu::RT_TEXTURE)
            m_Params.Depth = 1;
        // Initial data is used for two-dimensional textures alone, and just this once. The stored
        // pointer was cleared above, so a later Restore brings the texture back without these
        // contents.
        if (Restore() && type == gpu::RT_TEXTURE && params.InitialData)
            CopyInitialData(params.InitialData);
        return;
    }
    // The ".dds" form in the game data wins; a name without one (another
    // image kind) is loaded as given.
    const StringA sDds = g_pAPI3D ? g_pAPI3D->FindTextureFile(sPath) : sPath;
    // The chosen path is kept in m_sName, so later restores look for the same file without
    // repeating this choice.
    m_sName = CFileSystem::Instance().IsFilePathExist(sDds, false) ? sDds : sPath;
    Restore();
}

API3DBaseTexture_dx9c::~API3DBaseTexture_dx9c()
{
    // Members are destroyed after the destructor's body, when this object is already gone. The
    // explicit reset makes the device texture go while it is still in scope.
    dx9c::DeviceUse use;
    m_pTexture.reset();
}

// Name, parameters and staging stay behind, which is what lets Restore build the texture again.
void API3DBaseTexture_dx9c::ReleaseDeviceObject() { m_pTexture.reset(); }

bool API3DBaseTexture_dx9c::Restore()
{
    if (!Device())
        return false;
    const bool ok = std::strstr(m_sName.c_str(), "??CREATED") ? RestoreEmpty() : RestoreFromFile();
    // The priority changes only after a successful restore and when the parameters name one;
    // otherwise the resource keeps what it had.
    if (ok && m_Params.Priority != TextureLoadParams::kNoPriority)
        m_dwPriority = m_Params.Priority;
    return ok;
}

// Builds the texture from m_Params alone, replacing unusable sizes with 1 and leaving m_Params as
// it was.
bool API3DBaseTexture_dx9c::RestoreEmpty()
{
    const dx9c::AccessClassInfo access = dx9c::DescribeAccessClass(m_Params.AccessClass);
    gpu::TextureDesc desc;
    desc.type = m_type;
    desc.width = ToCount(m_Params.Width, 1);
    // A cube's faces are square, so the height parameter is ignored: width 128 with height 0 still
    // gives 128 by 128.
    desc.height = m_type == gpu::RT_CUBE ? desc.width : ToCount(m_Params.Height, 1);
    desc.depth = m_type == gpu::RT_VOLUME ? ToCount(m_Params.Depth, 1) : 1;
    // Zero is handed on as zero and not raised to 1, so Create can tell it from a request for one
    // level; negative counts become 1.
    desc.levels = m_Params.MipLevels == 0 ? 0 : ToCount(m_Params.MipLevels, 1);
    // There is no file to take a format from here, so kFromFile falls back to A8R8G8B8.
    desc.format = m_Params.Format == TextureLoadParams::kFromFile ? gpu::FMT_A8R8G8B8 : uint32_t(m_Params.Format);
    // kInvalid is a marker and not a set of flags, so it must not be merged into the usage.
    desc.usage = dx9c::TextureUsageOfParams(m_Params.Usage) | (access.textureUsage == dx9c::kInvalid ? 0 : access.textureUsage);
    desc.pool = gpu::Pool(access.pool);
    std::string error;
    m_pTexture = gpu::Texture::Create(desc, &error);
    if (!m_pTexture) {
        LogTextureError(__LINE__, "Cannot create texture %ux%u format %u: %s", desc.width,
                               desc.height, desc.format, error.c_str());
        return false;
    }
    return true;
}

// Loads the image, resolves the parameters against it, reshapes it if they differ and creates the
// texture from the result. Each failure is logged and returns false before m_pTexture is touched,
// except a failed creation, which leaves it null.
bool API3DBaseTexture_dx9c::RestoreFromFile()
{
    const StringA sHost = CFileSystem::Instance().FindFile(m_sName, true);
    gpu::Image image;
    std::string error;
    if (!gpu::LoadImageFile(sHost.c_str(), image, &error)) {
        LogTextureError(__LINE__, "Unable to read texture %s: %s", m_sName.c_str(), error.c_str());
        return false;
    }
    // The object's kind is fixed at construction, so a cube file, for example, cannot fill a
    // two-dimensional texture.
    if (image.info.type != m_type) {
        LogTextureError(__LINE__, "Texture '%s' is not of the kind asked for", m_sName.c_str());
        return false;
    }
    const TextureFileInfo file{image.info.width, image.info.height, image.info.depth, image.info.mipLevels,
                               image.info.format};
    const int32_t detail = g_pAPI3D ? g_pAPI3D->GetTextureDetail() : 2;
    // The resolved values replace the requested ones in m_Params, so a later Restore resolves from
    // these. Without g_pAPI3D the detail level is 2.
    m_Params = ResolveTextureParams(m_Params, file, detail);
    const uint32_t w = ToCount(m_Params.Width, 1), h = ToCount(m_Params.Height, 1);
    const uint32_t d = ToCount(m_Params.Depth, 1), levels = ToCount(m_Params.MipLevels, 1);
    const uint32_t format = uint32_t(m_Params.Format);
    const gpu::Image* pSource = &image;
    gpu::Image shaped;
    // The image is converted only if a size, the level count or the format differs; otherwise
    // pSource stays on the loaded image and no second copy is built.
    if (w != image.info.width || h != image.info.height || d != image.info.depth || levels != image.info.mipLevels ||
        format != image.info.format) {
        if (!gpu::ShapeImage(image, w, h, d, levels, format, shaped)) {
            LogTextureError(__LINE__, "Cannot convert texture '%s' to format %u",
                                   m_sName.c_str(), format);
            return false;
        }
        pSource = &shaped;
    }
    const dx9c::AccessClassInfo access = dx9c::DescribeAccessClass(m_Params.AccessClass);
    gpu::TextureDesc desc;
    desc.usage = dx9c::TextureUsageOfParams(m_Params.Usage);
    desc.pool = gpu::Pool(access.pool);
    m_pTexture = gpu::Texture::CreateFromImage(*pSource, desc, &error);
    if (!m_pTexture) {
        LogTextureError(__LINE__, "Cannot create texture '%s': %s", m_sName.c_str(),
                               error.c_str());
        return false;
    }
    // Records the level count the device texture really has.
    m_Params.MipLevels = int32_t(m_pTexture->GetLevelCount());
    return true;
}

// pData must point to an array with one entry for each level of the created texture, as it is
// indexed by level. An entry with null data is skipped and leaves that level unfilled. The
// constructor calls this only after Restore succeeded, so m_pTexture is set.
void API3DBaseTexture_dx9c::CopyInitialData(const TextureInitialData* pData)
{
    const gpu::FormatInfo& f = m_pTexture->GetFormatInfo();
    for (uint32_t level = 0; level < m_pTexture->GetLevelCount(); ++level) {
        const TextureInitialData& src = pData[level];
        gpu::LevelDesc ld;
        gpu::LockedBox box;
        if (!src.pData || !m_pTexture->GetLevelDesc(level, ld) || !m_pTexture->Lock(0, level, box, gpu::LOCK_NO_DIRTY_UPDATE))
            continue;
        const size_t rowBytes = gpu::RowPitch(f, ld.width);
        const auto* from = static_cast<const uint8_t*>(src.pData);
        auto* to = static_cast<uint8_t*>(box.pBits);
        // Source and device rows may be spaced differently, so rows are copied one at a time.
        // RowCount gives the number of rows to copy, which need not equal the height for
        // compressed formats.
        for (uint32_t row = 0; row < gpu::RowCount(f, ld.height); ++row)
            std::memcpy(to + size_t(row) * box.rowPitch, from + size_t(row) * src.dwRowPitch, rowBytes);
        m_pTexture->Unlock(0, level);
    }
}

uint32_t API3DBaseTexture_dx9c::GetLevelCount() const
{
    return m_pTexture ? m_pTexture->GetLevelCount() : 0;
}

bool API3DBaseTexture_dx9c::GetLevelDesc(uint32_t nLevel, API3DLevelDesc& desc) const
{
    gpu::LevelDesc ld;
    if (!m_pTexture || !m_pTexture->GetLevelDesc(nLevel, ld))
        return false;
    // Depth is reported as 1 for everything but volumes.
    desc = API3DLevelDesc{ld.width, ld.height, m_type == gpu::RT_VOLUME ? ld.depth : 1, ld.format, 0, 0};
    return true;
}

gpu::Texture* API3DBaseTexture_dx9c::GetDeviceTexture()
{
    EnsureCreated();
    return m_pTexture.get();
}

// Locks one face's level and returns a pointer to the rectangle's corner. The output is cleared
// first, so the refusals below leave it empty.
bool API3DBaseTexture_dx9c::LockLevel(uint32_t nFace, uint32_t nLevel, const API3DRect* pRect, uint32_t dwMode,
                                      API3DLockedBox& locked)
{
    dx9c::DeviceUse use;
    locked = API3DLockedBox{};
    if (m_pStaging) {
        gpu::Texture* pStaged = GetDeviceTexture();
        if (!pStaged)
            return false;
        if (!pRect)
            return m_pStaging->Lock(*pStaged, nFace, nLevel, nullptr, dwMode, locked);
        // The signs are checked before the casts below, where a negative edge would become a huge
        // unsigned one. The staging does the check against the level's size.
        if (pRect->left < 0 || pRect->top < 0 || pRect->right < pRect->left || pRect->bottom < pRect->top)
            return false;
        // A rectangle is a box one slice deep, from front 0 to back 1.
        const LevelBox box{uint32_t(pRect->left), uint32_t(pRect->top), 0, uint32_t(pRect->right),
                           uint32_t(pRect->bottom), 1};
        return m_pStaging->Lock(*pStaged, nFace, nLevel, &box, dwMode, locked);
    }
    const uint32_t flags = dx9c::TextureLockFlags(dwMode);
    gpu::Texture* pTexture = GetDeviceTexture();
    gpu::LockedBox box;
    if (flags == dx9c::kInvalid || !pTexture || !pTexture->Lock(nFace, nLevel, box, flags))
        return false;
    auto* bits = static_cast<uint8_t*>(box.pBits);
    // The whole level is mapped and the pointer then moved to the rectangle. Compressed formats
    // step in blocks of 4 texels: top 4 and left 8 move it one row pitch and two blocks. The
    // pitches remain those of the whole level.
    if (pRect) {
        const gpu::FormatInfo& f = pTexture->GetFormatInfo();
        const uint32_t block = f.compressed ? 4 : 1;
        bits += size_t(pRect->top / block) * box.rowPitch + size_t(pRect->left / block) * f.bytes;
    }
    locked = API3DLockedBox{bits, box.rowPitch, box.slicePitch};
    return true;
}

bool API3DBaseTexture_dx9c::LockLevelBox(uint32_t nLevel, const LevelBox* pBox, uint32_t dwMode,
                                         API3DLockedBox& locked)
{
    // The staging takes the box with its depth, and a volume has a single face, 0.
    if (m_pStaging) {
        dx9c::DeviceUse use;
        locked = API3DLockedBox{};
        gpu::Texture* pTexture = GetDeviceTexture();
        return pTexture && m_pStaging->Lock(*pTexture, 0, nLevel, pBox, dwMode, locked);
    }
    if (!pBox)
        return LockLevel(0, nLevel, nullptr, dwMode, locked);
    API3DRect rect;
    rect.left = int32_t(pBox->left), rect.top = int32_t(pBox->top);
    rect.right = int32_t(pBox->right), rect.bottom = int32_t(pBox->bottom);
    if (!LockLevel(0, nLevel, &rect, dwMode, locked))
        return false;
    // The rectangle carries no depth, so the pointer still stands at slice 0 and is moved on to
    // the box's front slice here.
    locked.pBits = static_cast<uint8_t*>(locked.pBits) + size_t(pBox->front) * size_t(locked.SlicePitch);
    return true;
}

bool API3DBaseTexture_dx9c::UnlockLevel(uint32_t nFace, uint32_t nLevel)
{
    dx9c::DeviceUse use;
    // m_pTexture is used directly and not through GetDeviceTexture, which would create a texture
    // just to unlock it. With no device texture the unlock fails.
    if (m_pStaging)
        return m_pTexture && m_pStaging->Unlock(*m_pTexture, nFace, nLevel);
    return m_pTexture && m_pTexture->Unlock(nFace, nLevel);
}

// Makes sure the device texture exists, wraps one level of it in a surface and passes that through
// StoreTexture with an empty name. The result is null when the texture or surface cannot be made
// or g_pAPI3D is not set.
RefPtr<API3DBaseTexture> API3DBaseTexture_dx9c::MakeLevelSurface(uint32_t nFace, uint32_t nLevel)
{
    if (!GetDeviceTexture())
        return nullptr;
    RefPtr<API3DSurface_dx9c> pSurface(new API3DSurface_dx9c(this, nFace, nLevel));
    RefPtr<API3DBaseTexture> out;
    if (pSurface->IsCreated() && g_pAPI3D)
        g_pAPI3D->StoreTexture(out, RefPtr<API3DBaseTexture>(pSurface.Get()), StringA());
    return out;
}
