#pragma once
// The mesh editor's animation page: the animation's name, kind, node and key
// counts and duration, its speed on a slider, and the buttons that play,
// pause, rewind, wind to the end and step it on the mesh's view object.
#include "editors/CEditEx.h"
#include "editors/CMEButton.h"
#include "editors/CMEPage.h"
#include "editors/CMEReadOnlyEdit.h"
#include "editors/CMESlider.h"

class CMEMesh;
class XAnimation;
class XMesh;

class CMEAnimationDlg : public CMEPage {
public:
    static constexpr int kNameId = 1006, kTypeId = 1017, kNodesId = 1016, kKeysId = 1015, kDurationId = 1029;
    static constexpr int kSliderId = 1028;
    static constexpr int kRewindId = 1025, kStepBackId = 1022, kPauseId = 1019, kPlayId = 1024, kStepForwardId = 1023,
                         kToEndId = 1020;
    // The slider's positions span speeds 0 to the maximum.
    static constexpr float kMaxSpeed = 4.0f;
    static constexpr int kSliderRange = 400;

    bool Create(dialogs::Wnd* pParent);
    void ShowAnimation(CMEMesh* pView, XAnimation* pAnimation, XMesh* pMesh);
    void Forget() noexcept { m_pView = nullptr, m_pAnimation = nullptr, m_pMesh = nullptr; }
    void OnSlider(int nPos);
    void OnNameEnter();
    void OnButton(int nId);

    XAnimation* GetAnimation() const noexcept { return m_pAnimation; }
    CEditEx& Field(int nId);
    CMESlider& Slider() noexcept { return m_slider; }

    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    void ShowDuration();

    CMEMesh* m_pView = nullptr;
    XAnimation* m_pAnimation = nullptr;
    XMesh* m_pMesh = nullptr;
    CEditEx m_name;
    CMEReadOnlyEdit m_type;
    CMEReadOnlyEdit m_nodes;
    CMEReadOnlyEdit m_keys;
    CMEReadOnlyEdit m_duration;
    CMESlider m_slider;
    CMEButton m_buttons[6];
};
