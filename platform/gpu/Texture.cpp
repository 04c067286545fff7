/*
 * Creates GL textures from Direct3D 9 style descriptions and keeps a shadow copy of their levels
 * in CPU memory. Lock hands out the shadow, first refreshing it through ReadBack if the GPU has
 * written the level since, and Unlock sends it to GL through Upload unless the lock was read-only.
 * Code that renders into a texture must call MarkGpuWritten, or later locks return old texels.
 * Multisampled textures are read through the single-sampled copy that Resolve keeps. The GL
 * context must be current throughout, for destruction too.
 */
#include "platform/gpu/Texture.h"
#include "platform/gpu/FailWith.h"

#include "platform/gpu/FormatSupport.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/ImageFile.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

namespace gpu {
namespace {

// The list is searched once, on the first call, and the answer is kept for the whole process, so a
// context must be current by then and later contexts get the same answer.
bool HasS3tc()
{
    static const bool s_bHas = [] {
        GLint n = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &n);
        for (GLint i = 0; i < n; ++i) {
            const char* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
            if (ext && std::strcmp(ext, "GL_EXT_texture_compression_s3tc") == 0)
                return true;
        }
        return false;
    }();
    return s_bHas;
}


// GL numbers the six cube face targets consecutively from +X, so adding the face index selects
// one. Image calls need such a face target, while binding and parameters take the whole-texture
// target from GetGlTarget.
GLenum FaceTarget(ResourceType type, uint32_t face)
{
    if (type == RT_CUBE)
        return GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
    return type == RT_VOLUME ? GL_TEXTURE_3D : GL_TEXTURE_2D;
}

// Keeps the caller's texture binding of a target across our own work.
class BindingScope {
public:
    // The query and the bind both act on the active texture unit, so that unit must not change
    // while the scope lives. Alignment 1 tells GL that rows have no padding: a row of three
    // one-byte texels takes 3 bytes, where the default of 4 would step 4. The alignment stays set
    // when the scope ends.
    BindingScope(GLenum target, GLuint name) : m_target(target)
    {
        const GLenum query = target == GL_TEXTURE_3D               ? GL_TEXTURE_BINDING_3D
                           : target == GL_TEXTURE_CUBE_MAP         ? GL_TEXTURE_BINDING_CUBE_MAP
                           : target == GL_TEXTURE_2D_MULTISAMPLE ? GL_TEXTURE_BINDING_2D_MULTISAMPLE
                                                                   : GL_TEXTURE_BINDING_2D;
        glGetIntegerv(query, &m_previous);
        glBindTexture(target, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
    }
    ~BindingScope() { glBindTexture(m_target, GLuint(m_previous)); }

private:
    GLenum m_target;
    GLint m_previous = 0;
};

} // namespace

Texture::Texture(const TextureDesc& desc, const FormatInfo& format) : m_desc(desc), m_pFormat(&format) {}

// Also runs when Create gives up after a failed allocation, so a texture name made by then is
// freed. The two framebuffers are generated together, which is why testing the first is enough.
Texture::~Texture()
{
    if (m_resolveFbo[0])
        glDeleteFramebuffers(2, m_resolveFbo);
    if (m_glName)
        glDeleteTextures(1, &m_glName);
}

uint32_t Texture::GetGlTarget() const
{
    if (IsMultisampled())
        return GL_TEXTURE_2D_MULTISAMPLE;
    return m_desc.type == RT_CUBE ? GL_TEXTURE_CUBE_MAP : m_desc.type == RT_VOLUME ? GL_TEXTURE_3D : GL_TEXTURE_2D;
}

// The caller must already have its framebuffer bound to framebufferTarget; this only changes the
// attachment. The face matters for cubes alone.
void Texture::Attach(uint32_t framebufferTarget, uint32_t attachment, uint32_t face, uint32_t level) const
{
    const GLenum target = IsMultisampled() ? GL_TEXTURE_2D_MULTISAMPLE
                          : m_desc.type == RT_CUBE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face
                                                   : GL_TEXTURE_2D;
    glFramebufferTexture2D(framebufferTarget, attachment, target, m_glName, GLint(level));
}

std::unique_ptr<Texture> Texture::Create(const TextureDesc& descIn, std::string* pError)
{
    TextureDesc desc = descIn;
    const FormatInfo* format = FindFormat(desc.format);
    if (!format)
        return FailWith(pError, "unsupported texture format"), nullptr;
    if (desc.type != RT_TEXTURE && desc.type != RT_CUBE && desc.type != RT_VOLUME)
        return FailWith(pError, "not a texture kind"), nullptr;
    // Fields that the kind does not use are overwritten before the range check, so a stray depth
    // on a 2D texture or a height on a cube is ignored and not refused.
    if (desc.type != RT_VOLUME)
        desc.depth = 1;
    if (desc.type == RT_CUBE)
        desc.height = desc.width;
    if (desc.width == 0 || desc.height == 0 || desc.depth == 0 || desc.width > 16384 || desc.height > 16384 ||
        desc.depth > 2048)
        return FailWith(pError, "texture size out of range"), nullptr;
    if (desc.pool == POOL_INVALID)
        return FailWith(pError, "invalid memory pool"), nullptr;
    const uint32_t chain = FullChainLength(desc.width, desc.height, desc.depth);
    // Zero levels means the full chain. With a chain of 9, a request for 12 is cut to 9 when mips
    // are generated automatically; otherwise it stays 12 and the next check refuses it.
    if (desc.levels == 0 || desc.levels > chain)
        desc.levels = desc.levels == 0 || (desc.usage & USAGE_AUTOGENMIPMAP) ? chain : desc.levels;
    if (desc.levels > chain)
        return FailWith(pError, "more levels than the size allows"), nullptr;
    if (format->depth && desc.type == RT_VOLUME)
        return FailWith(pError, "depth formats cannot be volumes"), nullptr;
    if (format->compressed && (desc.usage & USAGE_RENDERTARGET))
        return FailWith(pError, "compressed formats cannot be render targets"), nullptr;
    if (desc.samples > 1) {
        if (desc.type != RT_TEXTURE || format->compressed || !(desc.usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL)))
            return FailWith(pError, "only 2D render targets and depth surfaces are multisampled"), nullptr;
        // GL gives multisampled textures a single level, so a longer chain or automatic mips would
        // have nowhere to go.
        desc.levels = 1;
        desc.usage &= ~USAGE_AUTOGENMIPMAP;
        // Where the GL takes fewer samples, the most it takes.
        desc.samples = std::min(desc.samples, MaxSampleCount(desc.format));
    }
    // A count of 1, asked for or left by the limit above, becomes 0, so the texture takes the
    // ordinary path with shadows and filters.
    if (desc.samples <= 1)
        desc.samples = 0;
    std::unique_ptr<Texture> texture(new Texture(desc, *format));
    // On failure the unique_ptr destroys the half-made texture along with its GL name.
    if (!(texture->IsMultisampled() ? texture->AllocateMultisampled(pError) : texture->Allocate(pError)))
        return nullptr;
    return texture;
}

bool Texture::AllocateMultisampled(std::string* pError)
{
    // Errors left by earlier GL calls are drained first, so that the check at the end reports only
    // what happened here.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &m_glName);
    BindingScope bind(GL_TEXTURE_2D_MULTISAMPLE, m_glName);
    // Filters are not set on this target: GL rejects sampler parameters for multisampled textures,
    // and that error would fail the check below. A swizzle entry of 0 leaves GL's default for that
    // channel.
    const GLenum swizzleNames[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B,
                                    GL_TEXTURE_SWIZZLE_A};
    for (int i = 0; i < 4; ++i)
        if (m_pFormat->swizzle[i])
            glTexParameteri(GL_TEXTURE_2D_MULTISAMPLE, swizzleNames[i], m_pFormat->swizzle[i]);
    // GL_TRUE asks for fixed sample locations. A framebuffer is complete only if its attachments
    // agree on this, so colour and depth surfaces used together must both pass it.
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, GLsizei(m_desc.samples), m_pFormat->glInternal,
                            GLsizei(m_desc.width), GLsizei(m_desc.height), GL_TRUE);
    m_levels.resize(1);
    m_levels[0].stale = true;
    if (glGetError() != GL_NO_ERROR)
        return FailWith(pError, "the GL refused the multisampled texture");
    return true;
}

// Returns the texture itself when it has one sample per pixel, else a single-sampled copy that is
// made on first use and refreshed only after new GPU writes. The copy belongs to this texture, so
// callers must not keep the pointer beyond its life. Null means that the copy could not be
// created.
Texture* Texture::Resolve() const
{
    if (!IsMultisampled())
        return const_cast<Texture*>(this);
    if (!m_pResolved) {
        TextureDesc plain = m_desc;
        // Without this the copy would be multisampled as well and could not be locked directly.
        plain.samples = 0;
        plain.pool = POOL_DEFAULT;
        m_pResolved = Create(plain);
        if (!m_pResolved)
            return nullptr;
        m_bResolveStale = true;
    }
    if (!m_bResolveStale)
        return m_pResolved.get();
    if (!m_resolveFbo[0])
        glGenFramebuffers(2, m_resolveFbo);
    GLint previousRead = 0, previousDraw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    // The scissor test also clips blits, so a rectangle left on by the caller would leave part of
    // the copy old.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    const FormatInfo& f = *m_pFormat;
    // The attachment point has to match the format, and the blit mask below follows the same three
    // cases: colour, depth with stencil, and depth alone.
    const GLenum attachment = !f.depth ? GL_COLOR_ATTACHMENT0 : f.hasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_resolveFbo[0]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFbo[1]);
    Attach(GL_READ_FRAMEBUFFER, attachment, 0, 0);
    m_pResolved->Attach(GL_DRAW_FRAMEBUFFER, attachment, 0, 0);
    if (!f.depth) {
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
    }
    const GLbitfield mask = !f.depth ? GL_COLOR_BUFFER_BIT : GL_DEPTH_BUFFER_BIT | (f.hasStencil ? GL_STENCIL_BUFFER_BIT : 0);
    const GLint w = GLint(m_desc.width), h = GLint(m_desc.height);
    // Source and destination rectangles are equal because a multisample resolve cannot scale, and
    // GL accepts only GL_NEAREST when depth or stencil is copied.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, mask, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previousRead));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previousDraw));
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    // The blit changed the copy on the GPU, so its shadow is now out of date and the next lock of
    // it must read back.
    m_pResolved->MarkGpuWritten(0, 0);
    m_bResolveStale = false;
    return m_pResolved.get();
}

bool Texture::Allocate(std::string* pError)
{
    const FormatInfo& f = *m_pFormat;
    // Without S3TC support in the GL, the texture is stored as RGBA8 and Upload decodes the
    // blocks. The shadow still holds the blocks, so callers that lock see the same layout either
    // way.
    m_bDecodeOnUpload = f.compressed && !HasS3tc();
    const GLenum target = GetGlTarget();
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &m_glName);
    BindingScope bind(target, m_glName);
    // GL's default maximum level is 1000, which would make a texture with a shortened chain
    // incomplete under a mipmap filter.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, GLint(m_desc.levels - 1));
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, m_desc.levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLenum swizzleNames[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B,
                                    GL_TEXTURE_SWIZZLE_A};
    for (int i = 0; i < 4; ++i)
        if (f.swizzle[i])
            glTexParameteri(target, swizzleNames[i], f.swizzle[i]);
    // Render targets and depth surfaces are normally filled by the GPU, so they get no shadow
    // here. Marking them stale makes the first lock create one and read the texels back.
    const bool gpuOnly = (m_desc.usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL)) != 0;
    m_levels.resize(size_t(GetFaceCount()) * m_desc.levels);
    for (uint32_t face = 0; face < GetFaceCount(); ++face)
        for (uint32_t l = 0; l < m_desc.levels; ++l) {
            const uint32_t w = LevelDim(m_desc.width, l), h = LevelDim(m_desc.height, l), d = LevelDim(m_desc.depth, l);
            const GLenum faceTarget = FaceTarget(m_desc.type, face);
            const GLenum internal = m_bDecodeOnUpload ? GL_RGBA8 : f.glInternal;
            // With a null pointer no texels are read, but GL still checks that format and type fit
            // together, so compressed formats borrow the BGRA byte pair that Upload uses for
            // decoded blocks.
            const GLenum format = f.compressed ? GL_BGRA : f.glFormat;
            const GLenum type = f.compressed ? GL_UNSIGNED_BYTE : f.glType;
            if (m_desc.type == RT_VOLUME)
                glTexImage3D(faceTarget, GLint(l), GLint(internal), GLsizei(w), GLsizei(h), GLsizei(d), 0, format, type, nullptr);
            else if (f.compressed && !m_bDecodeOnUpload)
                glCompressedTexImage2D(faceTarget, GLint(l), internal, GLsizei(w), GLsizei(h), 0,
                                       GLsizei(LevelBytes(f, w, h, 1)), std::vector<uint8_t>(LevelBytes(f, w, h, 1)).data());
            else
                glTexImage2D(faceTarget, GLint(l), GLint(internal), GLsizei(w), GLsizei(h), 0, format, type, nullptr);
            Level& level = m_levels[Index(face, l)];
            if (gpuOnly)
                level.stale = true;
            else
                level.shadow.assign(ShadowSize(l), 0);
        }
    // GL keeps an error until it is asked for, so one check covers every face and level above.
    if (glGetError() != GL_NO_ERROR)
        return FailWith(pError, "the GL refused the texture");
    return true;
}

// Takes only the usage and pool from the caller's description; kind, size, level count and format
// come from the image. Each level is copied into its shadow and uploaded at once.
std::unique_ptr<Texture> Texture::CreateFromImage(const Image& image, const TextureDesc& descIn, std::string* pError)
{
    TextureDesc desc = descIn;
    desc.type = image.info.type;
    desc.width = image.info.width, desc.height = image.info.height, desc.depth = image.info.depth;
    desc.levels = image.info.mipLevels;
    desc.format = image.info.format;
    // The image brings its own levels, so automatic mips are switched off.
    desc.usage &= ~USAGE_AUTOGENMIPMAP;
    desc.samples = 0;
    auto texture = Create(desc, pError);
    if (!texture)
        return nullptr;
    for (uint32_t face = 0; face < texture->GetFaceCount(); ++face)
        for (uint32_t l = 0; l < desc.levels; ++l) {
            Level& level = texture->m_levels[texture->Index(face, l)];
            // Reads exactly ShadowSize bytes, so the image must hold that many for each face and
            // level in the texture's format.
            level.shadow.assign(image.Level(face, l), image.Level(face, l) + texture->ShadowSize(l));
            // Allocate marks render-target levels as stale; left so, the next lock would read back
            // texels that the shadow already holds.
            level.stale = false;
            texture->Upload(face, l);
        }
    return texture;
}

// Counts bytes in the texture's declared format, also when GL stores decoded texels, because the
// shadow keeps the declared format.
size_t Texture::ShadowSize(uint32_t level) const
{
    return LevelBytes(*m_pFormat, LevelDim(m_desc.width, level), LevelDim(m_desc.height, level),
                      LevelDim(m_desc.depth, level));
}

bool Texture::GetLevelDesc(uint32_t level, LevelDesc& desc) const
{
    if (level >= m_desc.levels)
        return false;
    desc = LevelDesc{};
    desc.width = LevelDim(m_desc.width, level);
    desc.height = LevelDim(m_desc.height, level);
    desc.depth = LevelDim(m_desc.depth, level);
    desc.format = m_desc.format;
    desc.usage = m_desc.usage;
    desc.multiSampleType = m_desc.samples;
    return true;
}

bool Texture::Lock(uint32_t face, uint32_t level, LockedBox& box, uint32_t flags)
{
    // Cleared first, so a refused lock leaves no old pointer in the caller's box.
    box = LockedBox{};
    if (face >= GetFaceCount() || level >= m_desc.levels)
        return false;
    if (IsMultisampled()) {
        // Samples are not addressable: only the resolved picture can be read.
        Texture* pResolved = (flags & LOCK_READONLY) ? Resolve() : nullptr;
        // The lock is held by the resolved copy, at face 0 and level 0. Write locks fail here
        // because pResolved is null for them.
        return pResolved && pResolved->Lock(0, 0, box, flags);
    }
    Level& l = m_levels[Index(face, level)];
    // A level takes one lock at a time; the second is refused until Unlock.
    if (l.locked)
        return false;
    // Gives a GPU-only level its shadow on the first lock. This must come before ReadBack, which
    // writes into the buffer without checking its size.
    if (l.shadow.size() != ShadowSize(level))
        l.shadow.assign(ShadowSize(level), 0);
    // A discarding lock skips the slow read-back, so the box may show old texels and the caller
    // has to write all of them.
    if (l.stale && !(flags & LOCK_DISCARD))
        ReadBack(face, level);
    l.stale = false;
    l.locked = true;
    l.lockFlags = flags;
    const FormatInfo& f = *m_pFormat;
    box.pBits = l.shadow.data();
    box.rowPitch = int32_t(RowPitch(f, LevelDim(m_desc.width, level)));
    // A row pitch of 256 bytes with 64 rows gives a slice pitch of 16384. Compressed formats take
    // both figures from RowPitch and RowCount as well.
    box.slicePitch = int32_t(size_t(box.rowPitch) * RowCount(f, LevelDim(m_desc.height, level)));
    return true;
}

bool Texture::Unlock(uint32_t face, uint32_t level)
{
    if (face >= GetFaceCount() || level >= m_desc.levels)
        return false;
    // Only read-only locks reach the resolved copy, so nothing is uploaded. Without an earlier
    // Resolve there is no copy and the result is false.
    if (IsMultisampled())
        return m_pResolved && m_pResolved->Unlock(0, 0);
    Level& l = m_levels[Index(face, level)];
    if (!l.locked)
        return false;
    l.locked = false;
    // The flags kept by Lock decide here: a read-only lock ends without an upload, so anything
    // written through its pointer stays in the shadow and never reaches GL.
    if (!(l.lockFlags & LOCK_READONLY))
        Upload(face, level);
    return true;
}

// Only sets a flag; the copying waits for the next Lock or Resolve, so many draws in a row cost at
// most one read-back. A face or level out of range is ignored.
void Texture::MarkGpuWritten(uint32_t face, uint32_t level)
{
    if (IsMultisampled())
        m_bResolveStale = true;
    else if (face < GetFaceCount() && level < m_desc.levels)
        m_levels[Index(face, level)].stale = true;
}

// GL builds the smaller levels from level 0, so level 0 must be uploaded or rendered beforehand.
// Its shadow stays valid, while those of levels 1 and up are marked stale.
void Texture::GenerateMips()
{
    if (m_desc.levels < 2 || m_pFormat->compressed || m_pFormat->depth)
        return;
    BindingScope bind(GetGlTarget(), m_glName);
    glGenerateMipmap(GetGlTarget());
    for (uint32_t face = 0; face < GetFaceCount(); ++face)
        for (uint32_t l = 1; l < m_desc.levels; ++l)
            m_levels[Index(face, l)].stale = true;
}

void Texture::Upload(uint32_t face, uint32_t level)
{
    const FormatInfo& f = *m_pFormat;
    const Level& l = m_levels[Index(face, level)];
    const uint32_t w = LevelDim(m_desc.width, level), h = LevelDim(m_desc.height, level);
    const uint32_t d = LevelDim(m_desc.depth, level);
    const GLenum target = FaceTarget(m_desc.type, face);
    BindingScope bind(GetGlTarget(), m_glName);
    // Tested before the plain compressed case, since both have f.compressed set and a texture
    // stored as RGBA8 cannot take blocks.
    if (f.compressed && m_bDecodeOnUpload) {
        std::vector<uint8_t> bgra(size_t(w) * h * 4);
        DecodeBlocks(f.d3dFormat, l.shadow.data(), w, h, bgra.data());
        glTexSubImage2D(target, GLint(level), 0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
    } else if (f.compressed) {
        // GL requires the byte count to match the level's block size exactly, so the shadow must
        // be at its full ShadowSize.
        glCompressedTexSubImage2D(target, GLint(level), 0, 0, GLsizei(w), GLsizei(h), f.glInternal,
                                  GLsizei(l.shadow.size()), l.shadow.data());
    } else if (m_desc.type == RT_VOLUME) {
        glTexSubImage3D(target, GLint(level), 0, 0, 0, GLsizei(w), GLsizei(h), GLsizei(d), f.glFormat, f.glType,
                        l.shadow.data());
    } else {
        glTexSubImage2D(target, GLint(level), 0, 0, GLsizei(w), GLsizei(h), f.glFormat, f.glType, l.shadow.data());
    }
}

// Overwrites the whole shadow of one level, which must already have its full size. Compressed
// levels keep the shadow they have.
void Texture::ReadBack(uint32_t face, uint32_t level)
{
    const FormatInfo& f = *m_pFormat;
    Level& l = m_levels[Index(face, level)];
    if (f.compressed)
        return; // compressed levels are never written by the GPU
    BindingScope bind(GetGlTarget(), m_glName);
    // GL does not apply the swizzle to this read, so the bytes return in the same channel order in
    // which Upload sent them. For a volume one call fetches all slices of the level.
    glGetTexImage(FaceTarget(m_desc.type, face), GLint(level), f.glFormat, f.glType, l.shadow.data());
}

} // namespace gpu
