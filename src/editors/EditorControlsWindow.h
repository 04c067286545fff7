#pragma once
// A window with one editor control of each kind, shown over the running game
// when the program is started with -editorcontrols: the controls as the
// editors use them, for trying them out. The lightness bar follows the
// hue-saturation field.
#include "editors/CColorBox.h"
#include "editors/CColorBoxGroup.h"
#include "editors/CColorButton.h"
#include "editors/CColorCtrl.h"
#include "editors/CEditEx.h"
#include "editors/CHueSatChooser.h"
#include "editors/CIntEdit.h"
#include "editors/CLumChooser.h"
#include "editors/CSpinEditEx.h"
#include "editors/CTransformationCtrl.h"
#include "editors/CVector3Ctrl.h"
#include "editors/modifierAlphaCtrl.h"
#include "editors/modifierCtrl.h"
#include "editors/modifierRGBCtrl.h"

#include "platform/dialogs/Wnd.h"

class EditorControlsWindow : public dialogs::Wnd {
public:
    static constexpr const char* kTitle = "Editor controls";
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 350;

    EditorControlsWindow() : m_boxA(&m_group), m_boxB(&m_group) {}
    bool Create();
    CHueSatChooser& HueSat() noexcept { return m_hueSat; }

    void OnSize(int width, int height) override;
    void OnPaint(dialogs::DrawList& list) override;
    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    void FillCurves();

    CSpinEditEx m_spin;
    CIntEdit m_int;
    CEditEx m_text;
    CVector3Ctrl m_vector;
    CTransformationCtrl m_transformation;
    CColorCtrl m_colorRow;
    CColorBoxGroup m_group;
    CColorBox m_boxA;
    CColorBox m_boxB;
    CColorButton m_button;
    CHueSatChooser m_hueSat;
    CLumChooser m_lum;
    modifierCtrl m_curve;
    modifierRGBCtrl m_rgb;
    modifierAlphaCtrl m_alpha;
    dialogs::Point m_loggedPlace{-1, -1};
};
