#pragma once
// The device of the Direct3D 9 shape over the OpenGL context of the main
// window. Everything is drawn into textures: the back buffer is a colour
// texture with a depth-stencil texture beside it, and Present copies it to
// the window. Rendering is flipped vertically so that row 0 of every target
// is its top row, as texel data is laid out: vertex programs negate the y
// they output (FlipY). Viewport, scissor and clear rectangles therefore use
// Direct3D's top-down pixel coordinates unchanged.
//
// Drawing into the window (DrawIntoWindow): the back buffer with the default
// depth-stencil binds the window's own framebuffer, whose rows run bottom up;
// clip control's upper-left origin turns the flipped output the right way up
// there (and keeps the faces' sense), and rectangles are mirrored. Present
// then only shows the window. The back buffer's texture is brought up to date
// only when something reads it or draws into it beside another target.

#include "platform/gpu/Buffer.h"
#include "platform/gpu/Surface.h"
#include "platform/gpu/VertexDeclaration.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gpu {

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

enum ClearFlags : uint32_t { CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4 };
enum PrimitiveType : uint32_t {
    PT_POINTLIST = 1, PT_LINELIST = 2, PT_LINESTRIP = 3, PT_TRIANGLELIST = 4, PT_TRIANGLESTRIP = 5, PT_TRIANGLEFAN = 6,
};
constexpr uint32_t STREAMSOURCE_INDEXEDDATA = 1u << 30;
constexpr uint32_t STREAMSOURCE_INSTANCEDATA = 2u << 30;
constexpr int kMaxRenderTargets = 4;

class Device {
public:
    // Needs the GL context current; null (with a reason) when the context
    // lacks what we need or the back buffer cannot be made.
    static std::unique_ptr<Device> Create(uint32_t width, uint32_t height, std::string* pError = nullptr);
    // A buffer going away is dropped from every device that still has it
    // bound, so a later draw never reads freed memory.
    static void ForgetBuffer(const Buffer* pBuffer);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The window's new size: the back buffer and default depth are made anew.
    bool Resize(uint32_t width, uint32_t height);
    Surface& GetBackBuffer() { return *m_pBackBuffer; }
    Surface& GetDefaultDepthStencil() { return *m_pDepthStencil; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    // True when depth runs 0..1 in clip space (clip control); otherwise
    // vertex programs remap it.
    bool HasClipControl() const { return m_bClipControl; }
    // False (and drawing stays in the texture) where the GL has no clip control.
    bool DrawIntoWindow(bool enable);
    bool DrawsIntoWindow() const { return m_bWindow; }
    // The back buffer's texels, top row first, wherever the frame was drawn.
    bool ReadBackBuffer(Image& image);

    // Null unbinds the slot; slot 0 cannot be empty and falls back to the back buffer.
    void SetRenderTarget(uint32_t slot, Surface* pSurface);
    void SetDepthStencil(Surface* pSurface);
    Surface* GetRenderTarget(uint32_t slot) const { return slot < kMaxRenderTargets ? m_targets[slot] : nullptr; }
    Surface* GetDepthStencil() const { return m_pDepth; }
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ);
    void SetScissorRect(const Rect& rect);
    void EnableScissor(bool enable);

    // Colour as Direct3D packs it (0xAARRGGBB).
    void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil, const Rect* pRects = nullptr,
               uint32_t rectCount = 0);
    // Colour target `slot` to exact floats (float targets keep values outside
    // 0..1); nothing when the slot is empty.
    void ClearTargetFloat(uint32_t slot, const float rgba[4]);
    void Present();

    void SetStreamSource(uint32_t stream, Buffer* pBuffer, uint32_t offset, uint32_t stride);
    void SetStreamSourceFreq(uint32_t stream, uint32_t setting);
    void SetIndices(Buffer* pBuffer);
    void SetVertexDeclaration(const VertexDeclaration* pDecl);
    // The GL program that draws; programs come from the effect layer.
    // captureStride: the bytes per vertex the program's stream output
    // writes (0 when it captures nothing).
    void UseProgram(uint32_t program, uint32_t captureStride = 0);
    void DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount);
    void DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                              uint32_t startIndex, uint32_t primitiveCount);

    // Stream output into one buffer, as Direct3D 10 binds it: while bound,
    // draws through a capturing program also write their vertices (as
    // lists) into the buffer from `offset` on; later draws append after
    // them, as does an offset of kStreamOutAppend. Null unbinds.
    static constexpr uint32_t kStreamOutAppend = 0xFFFFFFFFu;
    void SetStreamOutTarget(Buffer* pBuffer, uint32_t offset);
    Buffer* GetStreamOutTarget() const { return m_pStreamOut; }
    // Draws what stream output wrote into stream 0's buffer, from the
    // stream's offset to the end of the captured data, as `type`.
    void DrawAuto(uint32_t type);

    // Draws a texture's level 0 over the whole bound target (2D textures).
    void DrawTextureFullScreen(const Texture& texture);
    void ColorFill(Surface& surface, const Rect* pRect, uint32_t argb);
    // Filter: 0/1 point, 2 and above linear. Null rectangles mean whole surfaces.
    bool StretchRect(Surface& source, const Rect* pSourceRect, Surface& dest, const Rect* pDestRect, uint32_t filter);
    // The first `bytes` of a buffer as the texels of a 2D surface of a
    // 32-bit colour format, row by row, and back: vertex data that a
    // full-screen pass reads and writes. False for another kind of surface
    // or when the bytes do not fit it.
    bool CopyBufferToSurface(const Buffer& source, uint32_t bytes, Surface& dest);
    bool CopySurfaceToBuffer(Surface& source, Buffer& dest, uint32_t bytes);
    // Colour target 0 as B, G, R, A bytes, top row first.
    bool ReadRenderTarget(std::vector<uint8_t>& bgra, uint32_t& width, uint32_t& height);
    // 256 entries per channel; false where the display has no ramp.
    bool SetGammaRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue);

private:
    Device() = default;
    bool Init(uint32_t width, uint32_t height, std::string* pError);
    void BindFramebuffer();
    void MarkTargetsWritten();
    // Where the back buffer's newest pixels live; moving them copies colour,
    // depth and stencil once, rows mirrored.
    enum class Home : uint8_t { Texture, Window };
    void MoveBackBuffer(Home home);
    bool IsWindowSurface(const Surface* pSurface) const;
    bool WindowBindable() const;
    // The first row (bottom up) of a top-down rectangle in the bound framebuffer.
    int32_t GlRow(int32_t top, int32_t height) const;
    void ApplyViewport();
    void ApplyScissor();
    bool BlitWindow(Surface& source, const Rect& s, Surface& dest, const Rect& d, bool linear);
    void ApplyVertexState();
    static uint32_t VertexCount(uint32_t type, uint32_t primitiveCount);
    // Wrap a draw in the capture into the stream-output target; false when
    // the draw captures nothing.
    bool BeginCapture(uint32_t type);
    void EndCapture(uint32_t type);

    struct Stream {
        Buffer* pBuffer = nullptr;
        uint32_t offset = 0;
        uint32_t stride = 0;
        uint32_t frequency = 1;
    };

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    bool m_bClipControl = false;
    std::unique_ptr<Surface> m_pBackBuffer;
    std::unique_ptr<Surface> m_pDepthStencil;
    std::array<Surface*, kMaxRenderTargets> m_targets{};
    Surface* m_pDepth = nullptr;
    bool m_bFramebufferDirty = true;
    uint32_t m_fbo = 0;
    uint32_t m_scratchFbo[2] = {0, 0};
    uint32_t m_vao = 0;
    std::array<Stream, kMaxStreams> m_streams{};
    Buffer* m_pIndices = nullptr;
    const VertexDeclaration* m_pDecl = nullptr;
    uint32_t m_program = 0;
    uint32_t m_captureStride = 0;
    Buffer* m_pStreamOut = nullptr;
    uint32_t m_streamOutOffset = 0;
    uint32_t m_captureStart = 0;
    uint32_t m_captureQuery = 0;
    uint32_t m_enabledAttributes = 0;
    uint32_t m_quadProgram = 0;
    uint32_t m_quadVao = 0;
    bool m_bScissor = false;
    Rect m_scissorRect{};
    Rect m_viewport{};
    float m_minZ = 0.0f, m_maxZ = 1.0f;
    bool m_bWindow = false;
    bool m_bBoundToWindow = false;
    Home m_home = Home::Texture;
};

} // namespace gpu
