// The editor layer's modal loop. A modal window (or an awaited prompt) is
// asked for from inside a window's handler, often in the middle of a frame,
// and its caller wants the answer before it goes on: the layer ends the
// frame it is in, runs frames of its own until the answer comes, each drawn
// over a copy of the picture the screen held when the loop began, and then
// puts that picture back and opens a fresh frame for the caller to finish.
#include "platform/dialogs/EditorLayer.h"
#include "platform/dialogs/EditorLayerContextScope.h"

#include "platform/dialogs/Wnd.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <chrono>

namespace dialogs {

// A copy of the bound framebuffer's colour, drawn back before each frame.
class EditorLayer::Backdrop {
public:
    Backdrop(bool bDraw, int width, int height) : m_width(width), m_height(height) {
        if (!bDraw)
            return;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_target);
        glGenRenderbuffers(1, &m_colour);
        glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &m_copy);
        glBindFramebuffer(GL_FRAMEBUFFER, m_copy);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
        const bool bComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_target));
        if (bComplete)
            Blit(static_cast<GLuint>(m_target), m_copy);
        else
            Release();
    }
    ~Backdrop() { Release(); }
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    void Draw() {
        if (m_copy)
            Blit(m_copy, static_cast<GLuint>(m_target));
    }

private:
    void Blit(GLuint from, GLuint to) {
        // Blits obey the scissor box; the whole picture is wanted.
        const GLboolean bScissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
        glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_target));
        if (bScissor)
            glEnable(GL_SCISSOR_TEST);
    }
    void Release() {
        if (m_copy)
            glDeleteFramebuffers(1, &m_copy);
        if (m_colour)
            glDeleteRenderbuffers(1, &m_colour);
        m_copy = 0;
        m_colour = 0;
    }

    int m_width;
    int m_height;
    GLint m_target = 0;
    GLuint m_colour = 0;
    GLuint m_copy = 0;
};

void EditorLayer::RunModal(Wnd& root, const TopLevelStyle& style, const std::function<bool()>& ended) {
    if (!m_pContext || !m_pump.waitForInput)
        return;
    // In the middle of the screen, the first time it shows.
    const Rect rect = root.GetWindowRect();
    const Point place{std::max(0, (m_nWidth - rect.Width()) / 2), std::max(0, (m_nHeight - rect.Height()) / 3)};
    root.ShowWindow(true);
    AddWindow(style, root, place);
    Wnd* pOuterRoot = m_pModalRoot;
    m_pModalRoot = &root;
    // The modal window holds the keys while it runs; the window that asked
    // for it gets them back.
    Desktop& desktop = Desktop::Instance();
    Wnd* pOuterFocus = desktop.GetFocus();
    desktop.SetFocus(&root);
    WaitModal(ended);
    m_pModalRoot = pOuterRoot;
    RemoveWindow(root);
    if (desktop.GetFocus() == &root || !desktop.GetFocus())
        desktop.SetFocus(pOuterFocus);
}

void EditorLayer::WaitModal(const std::function<bool()>& ended) {
    if (!m_pContext || !m_pump.waitForInput)
        return;
    ++m_nModalDepth;
    // The window whose click asked for the loop holds the mouse: the modal
    // windows need it now.
    Desktop::Instance().ReleaseCapture();
    const bool bWasInFrame = m_bInFrame;
    if (bWasInFrame)
        SuspendFrame();
    {
        Backdrop backdrop(m_bDraw, m_nWidth, m_nHeight);
        // The game's own cursor stands still with its frame: ImGui draws one.
        bool bOuterCursor = false;
        {
            ContextScope scope(m_pContext);
            bOuterCursor = ImGui::GetIO().MouseDrawCursor;
            ImGui::GetIO().MouseDrawCursor = m_bDraw;
        }
        auto last = std::chrono::steady_clock::now();
        while (m_pContext && !ended()) {
            const auto now = std::chrono::steady_clock::now();
            const float elapsed = std::chrono::duration<float>(now - last).count();
            last = now;
            backdrop.Draw();
            Frame(elapsed);
            if (m_pump.present)
                m_pump.present();
            if (ended() || !m_pump.waitForInput())
                break;
        }
        backdrop.Draw();
        if (m_pContext) {
            ContextScope scope(m_pContext);
            ImGui::GetIO().MouseDrawCursor = bOuterCursor;
        }
    }
    if (bWasInFrame && m_pContext)
        ResumeFrame();
    --m_nModalDepth;
}

void EditorLayer::SuspendFrame() {
    ContextScope scope(m_pContext);
    ImGui::EndFrame();
    m_bInFrame = false;
}

void EditorLayer::ResumeFrame() {
    ContextScope scope(m_pContext);
    if (m_bDraw)
        ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    m_bInFrame = true;
}

} // namespace dialogs
