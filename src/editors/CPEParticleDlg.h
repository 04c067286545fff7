#pragma once
// The particle editor's particle page: every plain field of a particle layer
// (name, kind, emission area, numbers, mesh and the first two textures), the
// active cameras, the behaviour options and the two further effects (during
// life and after death). The page announces every edit; the main window
// reads the fields back into the layer.
#include "editors/CEditEx.h"
#include "editors/CPECheckBox.h"
#include "editors/CPEComboBox.h"
#include "editors/CPEPage.h"

#include "core/StringA.h"

#include "platform/dialogs/WindowMessages.h"

#include <cstdint>
#include <vector>

struct ParticleDesc;

class CPEParticleDlg : public CPEPage {
public:
    static inline const unsigned s_msgDataChanged =
        dialogs::RegisterWindowMessage("CPEParticleDlg::s_msgDataChanged");
    static constexpr int kTemplateId = 103;
    static constexpr int kNameId = 1002, kTypeId = 1003, kAreaId = 1004, kPriorityId = 1005, kDivideSizeId = 1006,
                         kMeshId = 1007, kSkipId = 1008, kTex1Id = 1009, kTex2Id = 1010, kWaterLevelId = 1011,
                         kSpeedInheritanceId = 1012, kSequencePeriodId = 1058, kFarDistanceId = 1061,
                         kMaxGlobalId = 1062, kAfterDeathEffectId = 1049, kInLifeEffectId = 1042;
    static constexpr int kMainId = 1044, kReflectId = 1052, kFlareId = 1053, kReservedId = 1054, kVisibleId = 1037,
                         kInitRotateId = 1040, kFloateId = 1047, kSinkId = 1048, kWindId = 1050,
                         kAdditiveBlendId = 1056, kLocalSpaceId = 1057, kUnderwaterId = 1059, kHdrId = 10038,
                         kShadowCasterId = 10039, kDistorterId = 10040, kPathAlignId = 10041, kAfterDeathId = 1045,
                         kInLifeId = 1046;
    static constexpr int32_t kMainCameras = 0x00F, kReflectCameras = 0x0F0, kFlareCameras = 0xF00;
    static constexpr int kEditCount = 12, kComboCount = 4, kCheckCount = 18;

    bool Create(dialogs::Wnd* pParent);
    // The layer into the fields; the effect combos list the effect names in
    // their order (a further effect that is none of them is offered too).
    void ShowParticle(const ParticleDesc& particle, const std::vector<StringA>& effectNames);
    // The fields into the layer. Behaviour bits without a box and textures
    // after the second stay as the layer has them.
    void ReadParticle(ParticleDesc& particle);

    CEditEx& Field(int nId) noexcept;
    CPEComboBox& Combo(int nId) noexcept;
    CPECheckBox& Check(int nId) noexcept;
    // The behaviour bits the page shows.
    static uint32_t ShownBehaviourBits() noexcept;

    intptr_t OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam) override;

private:
    // "Additive Blend", "HDR", "REFLECT" and "FLARE" only without "Distorter".
    void UpdateDistorterRule();

    CEditEx m_edits[kEditCount];
    CPEComboBox m_combos[kComboCount];
    CPECheckBox m_checks[kCheckCount];
};
