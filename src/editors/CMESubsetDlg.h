#pragma once
// The mesh editor's subset page: the subset's name, material and textures
// (colour, bump, specular) with their file choosers, its locator and its
// vertex and index counts.
#include "editors/CEditEx.h"
#include "editors/CMEButton.h"
#include "editors/CMEPage.h"
#include "editors/CMEReadOnlyEdit.h"

#include "core/StringA.h"

#include <cstdint>
#include <string>

class CMEMesh;
class XMesh;
class XSubset;

class CMESubsetDlg : public CMEPage {
public:
    static constexpr int kNameId = 1003, kMaterialId = 1005, kLocatorId = 1008, kColorId = 1030, kBumpId = 1031,
                         kSpecularId = 1033, kVerticesId = 1013, kIndicesId = 1014;
    static constexpr int kReloadMaterialId = 1034, kReloadColorId = 1029, kReloadBumpId = 1032,
                         kReloadSpecularId = 1035, kDeleteMaterialId = 1036;

    // The controls, as a child of the host panel; the materials folder set.
    bool Create(dialogs::Wnd* pParent);
    void ShowSubset(XSubset* pSubset, XMesh* pMesh, CMEMesh* pView);
    void Forget() noexcept { m_pSubset = nullptr, m_pMesh = nullptr, m_pView = nullptr; }

    // The chosen file's name into the slot's field and, with a subset
    // shown, into the subset and the live scene object.
    void AssignTexture(const std::string& path, uint32_t nSlot);
    // The material named by an effect file ("" clears it).
    void SetMaterialFromPath(const std::string& path);
    void OnReloadTexture(uint32_t nSlot);
    void OnReloadMaterial();
    void OnNameEnter();
    void OnColorKillFocus();

    XSubset* GetSubset() const noexcept { return m_pSubset; }
    CEditEx& Field(int nId);
    const std::string& TextureFolder() const noexcept { return m_sTextureFolder; }
    const std::string& MaterialsFolder() const noexcept { return m_sMaterialsFolder; }

    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    // Where a chooser starts: the folder when it is long enough, else the
    // game-data root in the system's spelling.
    std::string StartFolder(const std::string& folder) const;

    XSubset* m_pSubset = nullptr;
    XMesh* m_pMesh = nullptr;
    CMEMesh* m_pView = nullptr;
    std::string m_sTextureFolder;
    std::string m_sMaterialsFolder;
    CEditEx m_name;
    CMEReadOnlyEdit m_material;
    CMEReadOnlyEdit m_locator;
    CEditEx m_color;
    CMEReadOnlyEdit m_bump;
    CMEReadOnlyEdit m_specular;
    CMEReadOnlyEdit m_vertices;
    CMEReadOnlyEdit m_indices;
    CMEButton m_buttons[5];
};
