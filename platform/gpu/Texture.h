#pragma once
// A texture of the Direct3D 9 shape over a GL texture: 2D, cube or volume,
// with levels that can be locked. Each face's level keeps a CPU shadow copy
// in the Direct3D layout of its format; a lock works on the shadow (read
// back from the GPU first when the GPU wrote the level since), an unlock
// that may have written uploads it. Needs the device's GL context current.

#include "platform/gpu/Image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gpu {

struct FormatInfo;

// Direct3D 9 usage, pool and lock flag values.
enum Usage : uint32_t {
    USAGE_RENDERTARGET = 0x1,
    USAGE_DEPTHSTENCIL = 0x2,
    USAGE_WRITEONLY = 0x8,
    USAGE_DYNAMIC = 0x200,
    USAGE_AUTOGENMIPMAP = 0x400,
    USAGE_DMAP = 0x4000,
};
enum Pool : uint32_t { POOL_DEFAULT = 0, POOL_MANAGED = 1, POOL_SYSTEMMEM = 2, POOL_INVALID = 0xFFFFFFFF };
enum LockFlags : uint32_t {
    LOCK_READONLY = 0x10,
    LOCK_NOOVERWRITE = 0x1000,
    LOCK_DISCARD = 0x2000,
    LOCK_NO_DIRTY_UPDATE = 0x8000,
};

struct TextureDesc {
    ResourceType type = RT_TEXTURE;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t levels = 1;  // 0: the full chain
    uint32_t format = 21;
    uint32_t usage = 0;
    Pool pool = POOL_MANAGED;
    // Samples per pixel of a multisampled render target or depth surface
    // (2D, one level); 0 and 1 are single-sampled.
    uint32_t samples = 0;
};

struct LevelDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t format = 0;
    uint32_t usage = 0;
    uint32_t multiSampleType = 0;
    uint32_t multiSampleQuality = 0;
};

struct LockedBox {
    void* pBits = nullptr;
    int32_t rowPitch = 0;
    int32_t slicePitch = 0;
};

class Texture {
public:
    // Null (with a reason) for a bad description or when GL refuses it.
    static std::unique_ptr<Texture> Create(const TextureDesc& desc, std::string* pError = nullptr);
    // A texture holding the image's faces and levels (shape it first).
    static std::unique_ptr<Texture> CreateFromImage(const Image& image, const TextureDesc& desc,
                                                    std::string* pError = nullptr);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    ResourceType GetType() const { return m_desc.type; }
    const TextureDesc& GetDesc() const { return m_desc; }
    uint32_t GetLevelCount() const { return m_desc.levels; }
    uint32_t GetFaceCount() const { return m_desc.type == RT_CUBE ? 6 : 1; }
    bool GetLevelDesc(uint32_t level, LevelDesc& desc) const;
    const FormatInfo& GetFormatInfo() const { return *m_pFormat; }

    // Locks a whole level of a face; false for a bad level, face or flags,
    // or when the level is locked already.
    bool Lock(uint32_t face, uint32_t level, LockedBox& box, uint32_t flags);
    bool Unlock(uint32_t face, uint32_t level);

    // The GPU wrote the level (render target, fill, copy): the shadow is stale.
    void MarkGpuWritten(uint32_t face, uint32_t level);
    // Rebuilds levels 1.. from level 0 on the GPU.
    void GenerateMips();

    bool IsMultisampled() const { return m_desc.samples > 1; }
    // The single-sampled picture: the texture itself, or for a multisampled
    // one a twin of the same size and format that holds its resolve, made
    // anew here when the samples changed since. Null when the twin cannot be
    // made. Multisampled texels are read (locked) through it.
    Texture* Resolve() const;

    uint32_t GetGlName() const { return m_glName; }
    uint32_t GetGlTarget() const;
    // Attaches a face's level to the bound framebuffer `framebufferTarget`.
    void Attach(uint32_t framebufferTarget, uint32_t attachment, uint32_t face, uint32_t level) const;

private:
    Texture(const TextureDesc& desc, const FormatInfo& format);
    bool Allocate(std::string* pError);
    bool AllocateMultisampled(std::string* pError);
    size_t Index(uint32_t face, uint32_t level) const { return size_t(face) * m_desc.levels + level; }
    size_t ShadowSize(uint32_t level) const;
    void Upload(uint32_t face, uint32_t level);
    void ReadBack(uint32_t face, uint32_t level);

    struct Level {
        std::vector<uint8_t> shadow;
        bool stale = false;   // the GPU holds newer texels
        bool locked = false;
        uint32_t lockFlags = 0;
    };

    TextureDesc m_desc;
    const FormatInfo* m_pFormat;
    uint32_t m_glName = 0;
    // The resolved picture of a multisampled texture, a cache kept up to date on demand.
    mutable std::unique_ptr<Texture> m_pResolved;
    mutable bool m_bResolveStale = true;
    mutable uint32_t m_resolveFbo[2] = {0, 0};
    bool m_bDecodeOnUpload = false;  // compressed data the GL cannot take
    std::vector<Level> m_levels;
};

} // namespace gpu
