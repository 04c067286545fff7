/*
 * Carries out Direct3D 9 style state and draw calls on OpenGL 3.3 or later. Most setters only
 * record what they are given. A draw first lets BindFramebuffer and ApplyVertexState bring the GL
 * into line with that record, then issues the GL call and marks its targets as written. The back
 * buffer's pixels live either in a texture or in the window's own framebuffer, and m_home,
 * m_bBoundToWindow and MoveBackBuffer keep track of which; code that needs them as a texture moves
 * them there first. Surfaces, buffers and declarations handed in are held as bare pointers, and a
 * GL context must be current from Create until the device is destroyed.
 */
#include "platform/gpu/Device.h"

#include "platform/gpu/Attachments.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/ImageFile.h"
#include "platform/window/Dxut.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace gpu {
namespace {

// Keeps the GL driver and the GL libraries that load it (the window layer
// opens and closes them with its windows) loaded once a context has brought
// them in. Unloading the driver with the last context and loading it again
// for the next one re-runs its compiler's static set-up (which is not made
// to run twice) and drops the driver's process-wide allocations on the
// floor; what an unloaded library still holds at exit is a leak that the
// checker cannot name, so no suppression covers it. The window layer may
// also try EGL while it makes a window and close it again: EGL's loader is
// kept as well, which keeps its vendor library too.
void PinGlDriver()
{
    // One flag for the whole process, so later devices skip the walk. It is set on the first call
    // whatever that call finds, which is why Init calls this only once a context is answering
    // queries and the driver is in memory.
    static bool s_bPinned = false;
    if (s_bPinned)
        return;
    s_bPinned = true;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            // RTLD_NOLOAD makes dlopen touch only what is loaded already, and RTLD_NODELETE then
            // marks that library as never to be unloaded. The returned handle is dropped on
            // purpose, as nothing will close it.
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") ||
                         std::strstr(name, "libGL")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Any value but zero would end the walk at this library and leave the rest unpinned.
            return 0;
        },
        nullptr);
    // There is no RTLD_NOLOAD here, so EGL's loader is brought in even if nothing has used it yet.
    // On a system without it the call just fails and nothing depends on the result.
    dlopen("libEGL.so.1", RTLD_NOW | RTLD_NODELETE);
}

// Makes a four-vertex strip from gl_VertexID alone, without vertex buffers. Vertex 0 has p = (-1,
// 1), which gives vUv (0, 0) at clip position (-1, -1); vertex 3 has p = (1, -1), which gives vUv
// (1, 1) at (1, 1). The texture's row 0 thus lands at clip y -1, the picture's top row under
// either clip origin that BindFramebuffer sets.
const char* const kQuadVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? -1.0 : 1.0);
    vUv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
    gl_Position = vec4(p.x, -p.y, 0.0, 1.0);
}
)";
// Level 0 is named outright, so the picture's size on screen never selects a smaller mip level.
const char* const kQuadFragment = R"(#version 330 core
uniform sampler2D tScreen;
in vec2 vUv;
out vec4 colour;
void main() { colour = textureLod(tScreen, vUv, 0.0); }
)";

// Returns 0 on failure, with the compiler's log in pError when the caller gave one; the failed
// shader object is deleted here, so the caller has nothing to clean up.
GLuint CompileShader(GLenum kind, const char* source, std::string* pError)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        if (pError)
            *pError = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Returns 0 on any failure and leaves no shader or program object behind.
GLuint LinkQuadProgram(std::string* pError)
{
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, kQuadVertex, pError);
    // The fragment shader is tried only after the vertex shader compiled, so pError keeps the
    // message of the first failure. When vs is 0 the delete below is harmless, because the GL
    // ignores the name 0.
    const GLuint fs = vs ? CompileShader(GL_FRAGMENT_SHADER, kQuadFragment, pError) : 0;
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only flagged for deletion here; the GL frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(program);
        if (pError)
            *pError = "cannot link the full-screen program";
        return 0;
    }
    return program;
}

// Splits a Direct3D colour, alpha in the top byte, into floats in the order the GL takes them:
// 0x80FF0000 becomes red 1, green 0, blue 0, alpha 128/255, about 0.5.
void UnpackColour(uint32_t argb, float rgba[4])
{
    rgba[0] = float((argb >> 16) & 0xFF) / 255.0f;
    rgba[1] = float((argb >> 8) & 0xFF) / 255.0f;
    rgba[2] = float(argb & 0xFF) / 255.0f;
    rgba[3] = float(argb >> 24) / 255.0f;
}

// Triangle lists take the default branch, and so does any unknown type. VertexCount has its own
// switch over the same types, so a new type needs a case in both.
GLenum PrimitiveMode(uint32_t type)
{
    switch (type) {
    case PT_POINTLIST: return GL_POINTS;
    case PT_LINELIST: return GL_LINES;
    case PT_LINESTRIP: return GL_LINE_STRIP;
    case PT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case PT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// The arguments of glVertexAttribPointer that depend on the element type. A size of 0 marks a type
// with no match, and ApplyVertexState skips such elements.
struct AttribFormat {
    GLint size;
    GLenum type;
    GLboolean normalized;
};

AttribFormat FormatOfDeclType(uint8_t type)
{
    switch (type) {
    case DECLTYPE_FLOAT1: return {1, GL_FLOAT, GL_FALSE};
    case DECLTYPE_FLOAT2: return {2, GL_FLOAT, GL_FALSE};
    case DECLTYPE_FLOAT3: return {3, GL_FLOAT, GL_FALSE};
    case DECLTYPE_FLOAT4: return {4, GL_FLOAT, GL_FALSE};
    // A D3DCOLOR lies in memory as blue, green, red, alpha. GL_BGRA in place of a count makes the
    // GL swap them, so the shader sees red first; the GL allows this for bytes only when they are
    // normalized.
    case DECLTYPE_D3DCOLOR: return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
    // Not normalized, so a byte of 200 reaches the shader as 200.0, while the same byte as UBYTE4N
    // arrives as 200/255.
    case DECLTYPE_UBYTE4: return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case DECLTYPE_SHORT2: return {2, GL_SHORT, GL_FALSE};
    case DECLTYPE_SHORT4: return {4, GL_SHORT, GL_FALSE};
    case DECLTYPE_UBYTE4N: return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case DECLTYPE_SHORT2N: return {2, GL_SHORT, GL_TRUE};
    case DECLTYPE_SHORT4N: return {4, GL_SHORT, GL_TRUE};
    case DECLTYPE_USHORT2N: return {2, GL_UNSIGNED_SHORT, GL_TRUE};
    case DECLTYPE_USHORT4N: return {4, GL_UNSIGNED_SHORT, GL_TRUE};
    // The GL accepts its packed 10-bit types only with four components, so the size is 4 here
    // although the element has three 10-bit fields.
    case DECLTYPE_UDEC3: return {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE};
    case DECLTYPE_DEC3N: return {4, GL_INT_2_10_10_10_REV, GL_TRUE};
    case DECLTYPE_FLOAT16_2: return {2, GL_HALF_FLOAT, GL_FALSE};
    case DECLTYPE_FLOAT16_4: return {4, GL_HALF_FLOAT, GL_FALSE};
    default: return {0, 0, GL_FALSE};
    }
}

// The rows a surface's texels take for `bytes` of 32-bit words: whole rows
// of its width and the words of a last, partial row. False for a surface
// that cannot hold words or is too small.
bool WordRows(const Surface& surface, uint32_t bytes, uint32_t& width, uint32_t& rows, uint32_t& rest)
{
    const Texture& t = surface.GetTexture();
    const FormatInfo& f = t.GetFormatInfo();
    LevelDesc desc;
    if (f.bytes != 4 || f.compressed || f.depth || t.IsMultisampled() || t.GetType() != RT_TEXTURE ||
        bytes % 4 != 0 || !surface.GetDesc(desc))
        return false;
    // For example, 1100 bytes are 275 words; on a surface 256 wide that is 1 whole row and a rest
    // of 19, so the surface must be at least 2 rows high. Zero bytes give no rows and no rest,
    // which passes, and the copies then transfer nothing.
    const uint32_t words = bytes / 4;
    width = desc.width;
    rows = words / width;
    rest = words % width;
    return rows + (rest ? 1 : 0) <= desc.height;
}

} // namespace

namespace {
// Devices alive in this process (one in the game; tests may make more).
std::vector<Device*>& LiveDevices()
{
    // Built at first use, so no order of static set-up matters. The list does not own the devices:
    // Create adds each one and the destructor takes it out.
    static std::vector<Device*> devices;
    return devices;
}
} // namespace

// Clears the index, stream-out and vertex stream pointers to this buffer in all live devices, as
// they would dangle once it is gone. The pointer is only compared, never followed. Afterwards an
// indexed draw without indices does nothing, and ApplyVertexState skips elements of the emptied
// stream; its offset, stride and frequency stay as they were.
void Device::ForgetBuffer(const Buffer* pBuffer)
{
    for (Device* pDevice : LiveDevices()) {
        if (pDevice->m_pIndices == pBuffer)
            pDevice->m_pIndices = nullptr;
        if (pDevice->m_pStreamOut == pBuffer)
            pDevice->m_pStreamOut = nullptr;
        for (Stream& stream : pDevice->m_streams)
            if (stream.pBuffer == pBuffer)
                stream.pBuffer = nullptr;
    }
}

// The device is listed before Init runs. If Init fails, the unique_ptr destroys it on return, and
// the destructor removes the entry and the GL objects made so far.
std::unique_ptr<Device> Device::Create(uint32_t width, uint32_t height, std::string* pError)
{
    std::unique_ptr<Device> device(new Device());
    LiveDevices().push_back(device.get());
    if (!device->Init(width, height, pError))
        return nullptr;
    return device;
}

bool Device::Init(uint32_t width, uint32_t height, std::string* pError)
{
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Versions are compared as two digits: 3.2 gives 32 and is refused, 3.3 gives 33 and passes.
    // The same sum decides on clip control below, which is core from 4.5.
    if (major * 10 + minor < 33) {
        if (pError)
            *pError = "OpenGL 3.3 is needed";
        return false;
    }
    m_bClipControl = major * 10 + minor >= 45;
    // Direct3D's clip space runs z over 0..1; where the GL can say so, it
    // does, and vertex programs leave z alone.
    if (m_bClipControl)
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    PinGlDriver();
    glGenFramebuffers(1, &m_fbo);
    glGenFramebuffers(2, m_scratchFbo);
    glGenVertexArrays(1, &m_vao);
    glGenVertexArrays(1, &m_quadVao);
    m_quadProgram = LinkQuadProgram(pError);
    if (!m_quadProgram)
        return false;
    // Pixel rows are packed without padding in both directions. With the GL's default of 4, a row
    // whose byte length is not a multiple of 4 would be taken as padded and the picture would
    // skew.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Point lists size their points in the vertex program (gl_PointSize).
    glEnable(GL_PROGRAM_POINT_SIZE);
    // The first Resize also creates the back buffer and fills the empty target and depth slots, so
    // it must follow the framebuffer objects made above.
    if (!Resize(width, height)) {
        if (pError)
            *pError = "cannot create the back buffer";
        return false;
    }
    return true;
}

Device::~Device()
{
    // Leaves the list first, so that ForgetBuffer can no longer reach a device that is being taken
    // down.
    std::erase(LiveDevices(), this);
    glDeleteFramebuffers(1, &m_fbo);
    glDeleteFramebuffers(2, m_scratchFbo);
    glDeleteVertexArrays(1, &m_vao);
    glDeleteVertexArrays(1, &m_quadVao);
    if (m_captureQuery)
        glDeleteQueries(1, &m_captureQuery);
    if (m_quadProgram)
        glDeleteProgram(m_quadProgram);
}

// Both new surfaces are made before anything changes, so a failure returns false with the old back
// buffer, depth buffer and targets still in use. The viewport is reset to the new size, but a
// scissor rectangle that was set before is kept.
bool Device::Resize(uint32_t width, uint32_t height)
{
    auto colour = Surface::Create(width, height, FMT_A8R8G8B8, USAGE_RENDERTARGET);
    auto depth = Surface::Create(width, height, FMT_D24S8, USAGE_DEPTHSTENCIL);
    if (!colour || !depth)
        return false;
    // Targets that were the old back buffer or depth now name the new ones.
    for (Surface*& target : m_targets)
        if (target && target == m_pBackBuffer.get())
            target = colour.get();
    if (m_pDepth && m_pDepth == m_pDepthStencil.get())
        m_pDepth = depth.get();
    if (!m_targets[0])
        m_targets[0] = colour.get();
    if (!m_pDepth)
        m_pDepth = depth.get();
    // The old surfaces are let go only here, after the pointers that named them have been compared
    // and redirected.
    m_pBackBuffer = std::move(colour);
    m_pDepthStencil = std::move(depth);
    m_width = width;
    m_height = height;
    m_bFramebufferDirty = true;
    // The window's framebuffer took the new size and lost its pixels.
    m_home = m_bWindow ? Home::Window : Home::Texture;
    m_viewport = Rect{0, 0, int32_t(width), int32_t(height)};
    // As the GL's own box starts: the whole window.
    if (m_scissorRect.right == 0 && m_scissorRect.bottom == 0)
        m_scissorRect = m_viewport;
    // The bind may switch between window and texture, which changes how rows are counted, so the
    // viewport is applied after it.
    BindFramebuffer();
    ApplyViewport();
    return true;
}

// The device does not own the surface, so it must outlive its time in the slot. A null in slot 0
// means the back buffer, so a colour target is always there; in other slots it switches the target
// off. Setting slot 0 also resets the viewport to the whole surface and the depth range to 0..1,
// so a caller's own viewport has to be set afterwards.
void Device::SetRenderTarget(uint32_t slot, Surface* pSurface)
{
    if (slot >= kMaxRenderTargets)
        return;
    if (slot == 0 && !pSurface)
        pSurface = m_pBackBuffer.get();
    m_targets[slot] = pSurface;
    m_bFramebufferDirty = true;
    if (slot == 0) {
        LevelDesc desc;
        pSurface->GetDesc(desc);
        m_viewport = Rect{0, 0, int32_t(desc.width), int32_t(desc.height)};
        m_minZ = 0.0f;
        m_maxZ = 1.0f;
        // Drawing into the window, the framebuffer is chosen at the next draw,
        // once the depth buffer that goes with this target is set too.
        if (!m_bWindow)
            BindFramebuffer();
        ApplyViewport();
    }
}

// Null means drawing without depth and stencil. The attachment itself waits for the next
// BindFramebuffer, so changing target and depth together costs one update.
void Device::SetDepthStencil(Surface* pSurface)
{
    m_pDepth = pSurface;
    m_bFramebufferDirty = true;
}

// Brings the GL's framebuffer into line with the recorded targets; draws and clears begin with it.
// When something changed and the device draws into a window, it first decides whether these
// targets can be the window's framebuffer, moves the back buffer's pixels to where they will be
// needed, and only then binds. With nothing changed it merely binds again.
void Device::BindFramebuffer()
{
    if (m_bFramebufferDirty && m_bWindow) {
        const bool window = WindowBindable();
        if (window)
            MoveBackBuffer(Home::Window);
        else if (std::any_of(m_targets.begin(), m_targets.end(), [this](const Surface* p) { return IsWindowSurface(p); }) ||
                 IsWindowSurface(m_pDepth))
            MoveBackBuffer(Home::Texture);
        // The window's framebuffer counts rows from the bottom, while textures keep the picture's
        // top row as row 0. The upper-left clip origin turns the picture over for the window
        // without touching any shader, and the viewport and scissor box must be worked out again
        // for the new row order.
        if (window != m_bBoundToWindow) {
            m_bBoundToWindow = window;
            glClipControl(window ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_ZERO_TO_ONE);
            ApplyViewport();
            ApplyScissor();
        }
    }
    // Framebuffer 0 takes no attachments. Those of m_fbo may now be out of date, but this function
    // leaves the window only when the dirty flag is set again, and then they are all redone below.
    if (m_bBoundToWindow) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_bFramebufferDirty = false;
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    if (!m_bFramebufferDirty)
        return;
    GLenum buffers[kMaxRenderTargets];
    for (uint32_t i = 0; i < kMaxRenderTargets; ++i) {
        AttachSurface(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, m_targets[i]);
        // Output i of the fragment shader goes to slot i or nowhere: with only slots 0 and 2 set,
        // the list begins attachment 0, none, attachment 2.
        buffers[i] = m_targets[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    AttachDepth(GL_FRAMEBUFFER, m_pDepth);
    glDrawBuffers(kMaxRenderTargets, buffers);
    m_bFramebufferDirty = false;
}

// Marks all bound surfaces, even those that write masks or the depth test kept unchanged, as
// finding out would cost more than a mark too many.
void Device::MarkTargetsWritten()
{
    for (Surface* target : m_targets)
        if (target)
            target->MarkGpuWritten();
    if (m_pDepth)
        m_pDepth->MarkGpuWritten();
}

void Device::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ)
{
    // Kept as edges, not as a size: x 10 and width 100 are stored as left 10, right 110, and
    // ApplyViewport subtracts again.
    m_viewport = Rect{x, y, x + width, y + height};
    m_minZ = minZ;
    m_maxZ = maxZ;
    ApplyViewport();
}

void Device::SetScissorRect(const Rect& rect)
{
    m_scissorRect = rect;
    ApplyScissor();
}

void Device::ApplyViewport()
{
    const Rect& v = m_viewport;
    // Callers count rows from the top. GlRow takes the top row and the height to give the row the
    // GL wants for the framebuffer now bound, so this has to run again whenever that binding
    // switches.
    glViewport(v.left, GlRow(v.top, v.bottom - v.top), v.right - v.left, v.bottom - v.top);
    glDepthRange(m_minZ, m_maxZ);
}

void Device::ApplyScissor()
{
    const Rect& r = m_scissorRect;
    glScissor(r.left, GlRow(r.top, r.bottom - r.top), r.right - r.left, r.bottom - r.top);
}

void Device::EnableScissor(bool enable)
{
    // Remembered so that clears and fills, which change the scissor test for themselves, can put
    // it back.
    m_bScissor = enable;
    enable ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
}

// Clears the listed rectangles, or the whole of the targets when there are none. Depth and stencil
// are left out when no depth surface is set, and if nothing remains it returns before touching any
// state. The write masks and the scissor are put back at the end; the GL's clear values are not.
void Device::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil, const Rect* pRects, uint32_t rectCount)
{
    BindFramebuffer();
    GLbitfield mask = 0;
    if (flags & CLEAR_TARGET)
        mask |= GL_COLOR_BUFFER_BIT;
    if ((flags & CLEAR_ZBUFFER) && m_pDepth)
        mask |= GL_DEPTH_BUFFER_BIT;
    if ((flags & CLEAR_STENCIL) && m_pDepth)
        mask |= GL_STENCIL_BUFFER_BIT;
    if (!mask)
        return;
    // A clear writes whatever the write masks of the last pass said.
    GLboolean colourMask[4], depthMask;
    GLint stencilMask, scissorBox[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    // Read after BindFramebuffer, which may have moved the box. These are GL rows already, so they
    // go back below without GlRow.
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    float rgba[4];
    UnpackColour(argb, rgba);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClearDepth(z);
    glClearStencil(GLint(stencil));
    if (pRects && rectCount) {
        glEnable(GL_SCISSOR_TEST);
        for (uint32_t i = 0; i < rectCount; ++i) {
            const Rect& r = pRects[i];
            // Empty or reversed rectangles are skipped: the GL rejects a negative size and would
            // keep the previous box, clearing that one a second time.
            if (r.right <= r.left || r.bottom <= r.top)
                continue;
            glScissor(r.left, GlRow(r.top, r.bottom - r.top), r.right - r.left, r.bottom - r.top);
            glClear(mask);
        }
        glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
        if (!m_bScissor)
            glDisable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
        glClear(mask);
        if (m_bScissor)
            glEnable(GL_SCISSOR_TEST);
    }
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    glDepthMask(depthMask);
    glStencilMask(GLuint(stencilMask));
    MarkTargetsWritten();
}

void Device::ClearTargetFloat(uint32_t slot, const float rgba[4])
{
    if (slot >= kMaxRenderTargets || !m_targets[slot])
        return;
    BindFramebuffer();
    GLboolean colourMask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    // This takes a draw buffer index, not an attachment; BindFramebuffer puts slot i at draw
    // buffer i, so the two agree.
    glClearBufferfv(GL_COLOR, GLint(slot), rgba);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    m_targets[slot]->MarkGpuWritten();
}

// Only recorded, and read at the next draw. The stream's frequency is set separately and survives
// a change of buffer.
void Device::SetStreamSource(uint32_t stream, Buffer* pBuffer, uint32_t offset, uint32_t stride)
{
    if (stream >= kMaxStreams)
        return;
    m_streams[stream].pBuffer = pBuffer;
    m_streams[stream].offset = offset;
    m_streams[stream].stride = stride;
}

void Device::SetStreamSourceFreq(uint32_t stream, uint32_t setting)
{
    if (stream < kMaxStreams)
        m_streams[stream].frequency = setting;
}

void Device::SetIndices(Buffer* pBuffer) { m_pIndices = pBuffer; }
void Device::SetVertexDeclaration(const VertexDeclaration* pDecl) { m_pDecl = pDecl; }
// The program is made current in ApplyVertexState, not here, so a full-screen draw in between
// cannot leave its own program in place. Without a program the capture stride is forced to 0.
void Device::UseProgram(uint32_t program, uint32_t captureStride)
{
    m_program = program;
    m_captureStride = program ? captureStride : 0;
}

// Points the vertex attributes at the recorded streams, then sets the index buffer and program. It
// runs for each draw, so changes to streams, declaration or program need no flag.
void Device::ApplyVertexState()
{
    glBindVertexArray(m_vao);
    uint32_t enabled = 0;
    if (m_pDecl) {
        for (const VertexElement& e : m_pDecl->GetElements()) {
            const int location = AttributeLocation(e.usage, e.usageIndex);
            const AttribFormat format = FormatOfDeclType(e.type);
            // An element is skipped when it has no attribute location, no valid stream, no
            // matching GL type or no buffer. Its attribute stays disabled, and the shader reads
            // the GL's constant value for it.
            if (location < 0 || e.stream >= kMaxStreams || format.size == 0 || !m_streams[e.stream].pBuffer)
                continue;
            const Stream& s = m_streams[e.stream];
            glBindBuffer(GL_ARRAY_BUFFER, s.pBuffer->GetGlName());
            glVertexAttribPointer(GLuint(location), format.size, format.type, format.normalized, GLsizei(s.stride),
                                  reinterpret_cast<const void*>(uintptr_t(s.offset) + e.offset));
            glVertexAttribDivisor(GLuint(location), (s.frequency & STREAMSOURCE_INSTANCEDATA) ? 1 : 0);
            glEnableVertexAttribArray(GLuint(location));
            enabled |= 1u << location;
        }
    }
    for (int i = 0; i < kMaxAttributes; ++i)
        if ((m_enabledAttributes & ~enabled) & (1u << i))
            glDisableVertexAttribArray(GLuint(i));
    m_enabledAttributes = enabled;
    // The index buffer binding belongs to the vertex array object, so it must come after m_vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pIndices ? m_pIndices->GetGlName() : 0);
    glUseProgram(m_program);
}

// Turns a primitive count into the number of vertices or indices to draw: 4 triangles take 12 as a
// list but 6 as a strip or fan. Points, and unknown types, take one each.
uint32_t Device::VertexCount(uint32_t type, uint32_t n)
{
    switch (type) {
    case PT_LINELIST: return n * 2;
    case PT_LINESTRIP: return n + 1;
    case PT_TRIANGLELIST: return n * 3;
    case PT_TRIANGLESTRIP:
    case PT_TRIANGLEFAN: return n + 2;
    default: return n;
    }
}

void Device::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount)
{
    // Zero must stop here, because a strip of 0 triangles would still come out as 2 vertices.
    if (!primitiveCount)
        return;
    BindFramebuffer();
    ApplyVertexState();
    // Capture begins once program and buffers are in place, and ends right after the draw only if
    // it did begin.
    const bool bCapture = BeginCapture(type);
    glDrawArrays(PrimitiveMode(type), GLint(startVertex), GLsizei(VertexCount(type, primitiveCount)));
    if (bCapture)
        EndCapture(type);
    MarkTargetsWritten();
}

// The two unnamed parameters are not used. Without an index buffer nothing is drawn.
void Device::DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t, uint32_t, uint32_t startIndex,
                                  uint32_t primitiveCount)
{
    if (!primitiveCount || !m_pIndices)
        return;
    BindFramebuffer();
    ApplyVertexState();
    const bool wide = m_pIndices->GetIndexBits() == 32;
    const GLenum indexType = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // The GL wants the start as a byte offset: index 100 is byte 200 with 16-bit indices and byte
    // 400 with 32-bit ones.
    const void* first = reinterpret_cast<const void*>(uintptr_t(startIndex) * (wide ? 4 : 2));
    const GLsizei count = GLsizei(VertexCount(type, primitiveCount));
    // The geometry stream carries the instance count; it need not be stream
    // 0 (the per-instance data may come first).
    uint32_t freq = 0;
    for (const Stream& s : m_streams)
        if (s.frequency & STREAMSOURCE_INDEXEDDATA) {
            freq = s.frequency;
            break;
        }
    const bool bCapture = BeginCapture(type);
    // What is left of the setting without its flag is the instance count, so the flag with 50
    // draws 50 instances. With no flagged stream the mesh is drawn once.
    if (freq & STREAMSOURCE_INDEXEDDATA)
        glDrawElementsInstancedBaseVertex(PrimitiveMode(type), count, indexType, first,
                                          GLsizei(freq & ~STREAMSOURCE_INDEXEDDATA), baseVertex);
    else
        glDrawElementsBaseVertex(PrimitiveMode(type), count, indexType, first, baseVertex);
    if (bCapture)
        EndCapture(type);
    MarkTargetsWritten();
}

// Covers the current viewport with the texture's level 0, past the recorded streams and program.
// The next normal draw restores vertex array and program, but blending, depth test and culling
// stay off and texture unit 0 keeps this texture, so callers must set those again. Textures of
// other types are ignored.
void Device::DrawTextureFullScreen(const Texture& texture)
{
    // A multisampled texture is drawn through its resolved picture.
    const Texture* pPicture = texture.Resolve();
    if (texture.GetType() != RT_TEXTURE || !pPicture)
        return;
    BindFramebuffer();
    // This array has no attributes enabled; a core profile still needs some array bound in order
    // to draw.
    glBindVertexArray(m_quadVao);
    glUseProgram(m_quadProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pPicture->GetGlName());
    glUniform1i(glGetUniformLocation(m_quadProgram, "tScreen"), 0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    MarkTargetsWritten();
}

void Device::ColorFill(Surface& surface, const Rect* pRect, uint32_t argb)
{
    // The fill goes through a framebuffer of its own with the surface's texture attached, so
    // pixels held by the window must be moved there first.
    if (IsWindowSurface(&surface))
        MoveBackBuffer(Home::Texture);
    glBindFramebuffer(GL_FRAMEBUFFER, m_scratchFbo[0]);
    AttachSurface(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, &surface);
    const GLenum buffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &buffer);
    float rgba[4];
    UnpackColour(argb, rgba);
    GLboolean colourMask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    GLint scissorBox[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    glEnable(GL_SCISSOR_TEST);
    LevelDesc desc;
    surface.GetDesc(desc);
    if (pRect)
        glScissor(pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top);
    else
        glScissor(0, 0, GLsizei(desc.width), GLsizei(desc.height));
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    if (!m_bScissor)
        glDisable(GL_SCISSOR_TEST);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    // Detached so that the scratch framebuffer does not hold on to the texture after this call.
    AttachSurface(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, m_bBoundToWindow ? 0 : m_fbo);
    surface.MarkGpuWritten();
}

// Copies a rectangle between surfaces, scaling when the sizes differ. It returns false, with
// nothing copied, for a mix of colour and depth or for a multisampled target that the GL could not
// fill.
bool Device::StretchRect(Surface& source, const Rect* pSourceRect, Surface& dest, const Rect* pDestRect, uint32_t filter)
{
    if (source.IsDepth() != dest.IsDepth())
        return false;
    LevelDesc sd, dd;
    source.GetDesc(sd);
    dest.GetDesc(dd);
    const Rect s = pSourceRect ? *pSourceRect : Rect{0, 0, int32_t(sd.width), int32_t(sd.height)};
    const Rect d = pDestRect ? *pDestRect : Rect{0, 0, int32_t(dd.width), int32_t(dd.height)};
    const bool sameSize = s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
    // The GL resolves samples only into a target of the same size and
    // format, and cannot write samples it did not read.
    if (dd.multiSampleType != 0 && (sd.multiSampleType != dd.multiSampleType || !sameSize))
        return false;
    // A source that belongs to the window takes this way only while its pixels are really there;
    // once they are in the texture, the plain copy below can read them.
    if (IsWindowSurface(&dest) || (IsWindowSurface(&source) && m_home == Home::Window))
        return BlitWindow(source, s, dest, d, filter >= 2 && !source.IsDepth());
    Texture* pRead = &source.GetTexture();
    uint32_t face = source.GetFace(), level = source.GetLevel();
    // A multisampled source that must also change size or format goes through its resolved
    // picture, which is read at face 0, level 0.
    if (pRead->IsMultisampled() && dd.multiSampleType == 0 && (!sameSize || sd.format != dd.format)) {
        pRead = pRead->Resolve();
        face = level = 0;
        if (!pRead)
            return false;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_scratchFbo[0]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_scratchFbo[1]);
    GLbitfield mask = GL_COLOR_BUFFER_BIT;
    if (source.IsDepth()) {
        AttachDepth(GL_READ_FRAMEBUFFER, pRead, face, level);
        AttachDepth(GL_DRAW_FRAMEBUFFER, &dest);
        mask = GL_DEPTH_BUFFER_BIT | (pRead->GetFormatInfo().hasStencil ? GL_STENCIL_BUFFER_BIT : 0);
    } else {
        pRead->Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, face, level);
        AttachSurface(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, &dest);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        const GLenum buffer = GL_COLOR_ATTACHMENT0;
        glDrawBuffers(1, &buffer);
    }
    // The scissor test also cuts blits, so it is off for the copy.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    // The GL allows only nearest filtering when depth or stencil is copied, whatever filter was
    // asked for.
    const bool linear = filter >= 2 && !source.IsDepth();
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, mask,
                      linear ? GL_LINEAR : GL_NEAREST);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_bBoundToWindow ? 0 : m_fbo);
    dest.MarkGpuWritten();
    return true;
}

bool Device::CopyBufferToSurface(const Buffer& source, uint32_t bytes, Surface& dest)
{
    uint32_t width = 0, rows = 0, rest = 0;
    if (bytes > source.GetSize() || !WordRows(dest, bytes, width, rows, rest))
        return false;
    if (IsWindowSurface(&dest))
        MoveBackBuffer(Home::Texture);
    const Texture& t = dest.GetTexture();
    const FormatInfo& f = t.GetFormatInfo();
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, t.GetGlName());
    // With an unpack buffer bound, the pointers given to the uploads are offsets into it, and the
    // data need not pass through this process's memory.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, source.GetGlName());
    const GLint level = GLint(dest.GetLevel());
    if (rows)
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, GLsizei(width), GLsizei(rows), f.glFormat, f.glType, nullptr);
    // The partial row begins after the whole ones: with width 256, 1 row and a rest of 19, it
    // writes 19 texels in row 1 from byte 1024 on.
    if (rest)
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, GLint(rows), GLsizei(rest), 1, f.glFormat, f.glType,
                        reinterpret_cast<const void*>(uintptr_t(rows) * width * 4));
    // Left bound, it would make later uploads take their memory pointers for offsets.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    dest.MarkGpuWritten();
    return true;
}

// The reverse of CopyBufferToSurface, with the same split into whole rows and a rest. The bound
// pack buffer makes glReadPixels write into dest at the given byte offset.
bool Device::CopySurfaceToBuffer(Surface& source, Buffer& dest, uint32_t bytes)
{
    uint32_t width = 0, rows = 0, rest = 0;
    if (bytes > dest.GetSize() || !WordRows(source, bytes, width, rows, rest))
        return false;
    if (IsWindowSurface(&source))
        MoveBackBuffer(Home::Texture);
    const FormatInfo& f = source.GetTexture().GetFormatInfo();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_scratchFbo[0]);
    AttachSurface(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, &source);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, dest.GetGlName());
    if (rows)
        glReadPixels(0, 0, GLsizei(width), GLsizei(rows), f.glFormat, f.glType, nullptr);
    if (rest)
        glReadPixels(0, GLint(rows), GLsizei(rest), 1, f.glFormat, f.glType,
                     reinterpret_cast<void*>(uintptr_t(rows) * width * 4));
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_bBoundToWindow ? 0 : m_fbo);
    dest.MarkGpuWritten();
    return true;
}

// Reads slot 0 back as 8-bit BGRA. The outputs are set only on success, so on false they keep what
// the caller had.
bool Device::ReadRenderTarget(std::vector<uint8_t>& bgra, uint32_t& width, uint32_t& height)
{
    Surface* target = m_targets[0];
    if (IsWindowSurface(target))
        MoveBackBuffer(Home::Texture);
    Image image;
    Image converted;
    if (!target || !target->ReadImage(image) || !ConvertToBgra8(image, converted))
        return false;
    bgra = std::move(converted.data);
    width = image.info.width;
    height = image.info.height;
    return true;
}

bool Device::SetGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue)
{
    SDL_Window* window = dxut::GetHWND();
    // False without a window. SDL reports success as 0 and reads 256 entries from each table.
    return window && SDL_SetWindowGammaRamp(window, red, green, blue) == 0;
}

} // namespace gpu
