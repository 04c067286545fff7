#pragma once
// The process-wide state the editor windows share, as a desktop holds it: the
// window with the keyboard focus, the mouse capture, which of Shift and Ctrl
// are held, the cursor (its position, a warp, its confinement to a rectangle)
// and the screen's size. The editor layer keeps it in step with the real
// window; the requests that need a person (a pop-up menu, the colour dialog)
// go to what the layer registers, and do nothing without it.
#include "platform/dialogs/Geometry.h"
#include "platform/dialogs/ToolForm.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dialogs {

class Wnd;

struct MenuItem {
    std::string text;
    int command = 0;
    bool enabled = true;
};

// How a window without a parent is shown: its caption, whether a person may
// resize it (never below the minimum size of the whole window, caption
// included) and whether its close box hides it.
struct TopLevelStyle {
    std::string title;
    bool resizable = false;
    bool closable = false;
    Point minSize;
};

class Desktop {
public:
    using MenuAnswer = std::function<void(int command)>;
    using MenuHandler = std::function<void(const std::vector<MenuItem>& items, Point screen, MenuAnswer answer)>;
    using ColorAnswer = std::function<void(ColorRef color)>;
    using ColorHandler = std::function<void(ColorRef initial, ColorAnswer onOk)>;
    // Message boxes: the buttons offered and the one pressed.
    enum class Buttons { Ok, OkCancel, YesNo };
    enum class Answer { Ok, Cancel, Yes, No };
    enum class Icon { None, Question, Exclamation };
    using MessageAnswer = std::function<void(Answer answer)>;
    using MessageHandler = std::function<void(const std::string& text, const std::string& caption, Buttons buttons,
                                              Icon icon, MessageAnswer answer)>;
    // The chosen full path, or empty when the person cancelled.
    using FileAnswer = std::function<void(const std::string& path)>;
    using FileHandler = std::function<void(const FileRequest& request, FileAnswer answer)>;
    // Shows (with a style) or removes (without) a window of its own.
    using TopLevelHandler = std::function<void(Wnd& root, const TopLevelStyle* pStyle)>;
    // Shows a modal window and returns only once ended() holds (the window
    // was answered) or nobody is left to answer it.
    using ModalHandler = std::function<void(Wnd& root, const TopLevelStyle& style, const std::function<bool()>& ended)>;
    // Runs the windows (a pending prompt's too) until ended() holds or
    // nobody is left to answer.
    using WaitHandler = std::function<void(const std::function<bool()>& ended)>;

    static Desktop& Instance();
    // Back to a fresh desktop (tests); the handlers are dropped too.
    void Reset();

    Wnd* GetFocus() const noexcept { return m_pFocus; }
    // The old window gets OnKillFocus, then the new one OnSetFocus.
    void SetFocus(Wnd* pWnd);
    Wnd* GetCapture() const noexcept { return m_pCapture; }
    void SetCapture(Wnd* pWnd) noexcept { m_pCapture = pWnd; }
    void ReleaseCapture() noexcept { m_pCapture = nullptr; }
    // A window that goes away stops holding focus or capture.
    void Forget(const Wnd* pWnd) noexcept;

    bool IsKeyDown(int vk) const noexcept;
    void SetKeyDown(int vk, bool bDown) noexcept;

    int ScreenWidth() const noexcept { return m_nScreenWidth; }
    int ScreenHeight() const noexcept { return m_nScreenHeight; }
    void SetScreenSize(int width, int height) noexcept;

    Point GetCursorPos() const noexcept { return m_cursor; }
    // The person moved the mouse: kept inside the confinement; returns
    // where the cursor now is.
    Point MoveCursor(Point screen) noexcept;
    // The program moves the cursor (kept on the screen and in the
    // confinement); the warp handler moves the real one.
    void SetCursorPos(Point screen);
    // Confines the cursor to a screen rectangle (its right and bottom edges
    // just outside, as for any rectangle); none releases it.
    void ClipCursor(const Rect* pRect);
    const std::optional<Rect>& CursorClip() const noexcept { return m_clip; }

    void SetWarpHandler(std::function<void(Point)> handler) { m_warp = std::move(handler); }
    void SetClipHandler(std::function<void(const Rect*)> handler) { m_clipHandler = std::move(handler); }
    void SetMenuHandler(MenuHandler handler) { m_menu = std::move(handler); }
    void SetColorHandler(ColorHandler handler) { m_color = std::move(handler); }
    void SetMessageHandler(MessageHandler handler) { m_message = std::move(handler); }
    void SetFileHandler(FileHandler handler) { m_file = std::move(handler); }
    // The answer comes later (when the person chooses), or never.
    void TrackPopupMenu(const std::vector<MenuItem>& items, Point screen, MenuAnswer answer);
    void ChooseColor(ColorRef initial, ColorAnswer onOk);
    void MessageBox(const std::string& text, const std::string& caption, Buttons buttons, Icon icon,
                    MessageAnswer answer);
    void ChooseFile(const FileRequest& request, FileAnswer answer);
    // A window without parent shown on the screen at its rectangle's place
    // (again: its style changes); nothing without a handler.
    void SetTopLevelHandler(TopLevelHandler handler) { m_topLevel = std::move(handler); }
    void ShowTopLevel(Wnd& root, const TopLevelStyle& style);
    void RemoveTopLevel(Wnd& root);
    // A modal window runs until answered; false at once without a handler
    // (the caller takes that as cancelled).
    void SetModalHandler(ModalHandler handler) { m_modal = std::move(handler); }
    bool RunModal(Wnd& root, const TopLevelStyle& style, const std::function<bool()>& ended);
    // Waits for a prompt's answer (a file chosen) the way a modal window
    // does; false at once without a handler.
    void SetWaitHandler(WaitHandler handler) { m_wait = std::move(handler); }
    bool CanWait() const noexcept { return static_cast<bool>(m_wait); }
    bool WaitFor(const std::function<bool()>& ended);

private:
    Point Confine(Point p) const noexcept;

    Wnd* m_pFocus = nullptr;
    Wnd* m_pCapture = nullptr;
    bool m_bShift = false;
    bool m_bControl = false;
    int m_nScreenWidth = 1024;
    int m_nScreenHeight = 768;
    Point m_cursor;
    std::optional<Rect> m_clip;
    std::function<void(Point)> m_warp;
    std::function<void(const Rect*)> m_clipHandler;
    MenuHandler m_menu;
    ColorHandler m_color;
    MessageHandler m_message;
    FileHandler m_file;
    TopLevelHandler m_topLevel;
    ModalHandler m_modal;
    WaitHandler m_wait;
};

} // namespace dialogs
