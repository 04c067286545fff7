/*
 * Opens a window without a parent that shows the editor controls side by side at fixed places,
 * filled with sample values. Create makes the window, then its controls, then their sample curves.
 * Afterwards the hue and saturation field drives the luminance control: each notification from it
 * passes the chosen hue and saturation on.
 */
#include "editors/EditorControlsWindow.h"

#include "editors/EditorColors.h"

#include "core/Logger.h"

#include "platform/dialogs/DrawList.h"

namespace {
constexpr const char* kControlsLog = "editors\\controls";
} // namespace

// If the window itself cannot be made, no control is created. Each control gets its own id, from 1
// to 14.
bool EditorControlsWindow::Create() {
    if (!CreateWnd(nullptr, {0, 0, kWidth, kHeight}, 0))
        return false;
    m_spin.Create({10, 10, 130, 30}, this, 1);
    m_int.Create({140, 10, 260, 30}, this, 2);
    m_text.CreateWnd(this, {10, 36, 260, 56}, 3);
    m_text.SetText("text");
    m_vector.Create({10, 62, 260, 128}, this, 4);
    m_transformation.Create({10, 134, 270, 236}, this, 5);
    m_colorRow.CreateWnd(this, {10, 242, 270, 300}, 6);
    m_boxA.CreateWnd(this, {10, 306, 40, 336}, 7);
    m_boxB.CreateWnd(this, {44, 306, 74, 336}, 8);
    m_boxA.SetColor(CHls(0.0, 0.5, 1.0));
    m_boxB.SetColor(CHls(2.0 / 3.0, 0.5, 1.0));
    m_button.CreateWnd(this, {80, 306, 130, 336}, 9);
    m_button.SetColor(dialogs::Rgb(0, 128, 255));
    m_hueSat.CreateWnd(this, {280, 10, 413, 122}, 10);
    m_lum.CreateWnd(this, {418, 10, 448, 122}, 11);
    // The luminance control takes its first hue and saturation from the field, so the field must
    // exist by now. Later changes arrive through OnMessage.
    m_lum.SetHueSat(m_hueSat.GetHue(), m_hueSat.GetSat());
    m_lum.SetLum(0.5);
    m_curve.CreateWnd(this, {280, 130, 550, 290}, 12);
    m_rgb.CreateWnd(this, {280, 298, 550, 318}, 13);
    m_alpha.CreateWnd(this, {280, 324, 550, 344}, 14);
    FillCurves();
    return true;
}

void EditorControlsWindow::FillCurves() {
    typedModifier<float> curve;
    curve.AddKey(0.0f, 1.0f);
    curve.AddKey(0.5f, -2.0f);
    // The middle key lies below zero, so the sample also exercises the negative part of the curve
    // display.
    curve.AddKey(1.0f, 0.0f);
    m_curve.SetModifier(curve);
    typedModifier<float> rising, falling, none;
    rising.AddKey(0.0f, 0.0f);
    rising.AddKey(1.0f, 1.0f);
    falling.AddKey(0.0f, 1.0f);
    falling.AddKey(1.0f, 0.0f);
    none.AddKey(0.0f, 0.0f);
    none.AddKey(1.0f, 0.0f);
    // The three curves start at 1, 0, 0 and end at 0, 0, 1, with the middle one flat throughout.
    m_rgb.SetCurves(falling, none, rising);
    m_alpha.SetCurve(0, falling);
}

void EditorControlsWindow::OnSize(int, int) {
    // Where the field lies on the screen, once per place: a person (or a
    // test reading the screen) finds it by this line.
    const dialogs::Point place = m_hueSat.ClientToScreen({CHueSatChooser::kFieldX, CHueSatChooser::kFieldY});
    if (m_hueSat.IsCreated() && place != m_loggedPlace) {
        // Remembering the place keeps further size messages from logging the same line again until
        // the field has moved on the screen.
        m_loggedPlace = place;
        Logger::Instance().Log(Logger::Notice, kControlsLog, __LINE__, "Hue field at %d,%d size %dx%d", place.x,
                               place.y, m_hueSat.FieldWidth(), m_hueSat.FieldHeight());
    }
}

void EditorControlsWindow::OnPaint(dialogs::DrawList& list) { list.FillRect(GetClientRect(), editorcolors::kFace); }

// Only notifications sent by the hue and saturation field are acted on; those of the other
// controls are ignored.
intptr_t EditorControlsWindow::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t) {
    if (uMsg == dialogs::kWmNotify && pSender == &m_hueSat)
        m_lum.SetHueSat(m_hueSat.GetHue(), m_hueSat.GetSat());
    return 0;
}
