#pragma once
// The mesh editor's level page: the level's name and its first
// level-of-detail entry (state, camera, size), made when first edited.
#include "editors/CEditEx.h"
#include "editors/CMEPage.h"

class CMEMesh;
class XLevel;
class XMesh;

class CMELevelDlg : public CMEPage {
public:
    static constexpr int kNameId = 1002, kStateId = 1003, kCameraId = 1004, kSizeId = 1005;

    bool Create(dialogs::Wnd* pParent);
    // Without level-of-detail entries State, Camera and Size keep their text.
    void ShowLevel(XLevel* pLevel, XMesh* pMesh, CMEMesh* pView);
    void Forget() noexcept { m_pLevel = nullptr, m_pMesh = nullptr, m_pView = nullptr; }
    void OnNameChanged();
    // State, Camera or Size edited.
    void OnDetailChanged(int nId);

    XLevel* GetLevel() const noexcept { return m_pLevel; }
    CEditEx& Field(int nId);

    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    XLevel* m_pLevel = nullptr;
    XMesh* m_pMesh = nullptr;
    CMEMesh* m_pView = nullptr;
    CEditEx m_name;
    CEditEx m_state;
    CEditEx m_camera;
    CEditEx m_size;
};
