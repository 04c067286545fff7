/*
 * Builds the particle page from tables of edits, combos and check boxes, and copies a layer's
 * fields into those controls and back. A control's index in its member array is its row in the
 * matching table, so creation, the lookups by id and both copy directions depend on the order of
 * the rows. ShowParticle fills the controls; ReadParticle writes a layer from their current texts
 * and ticks. An edit reaches the parent as a message without data, and the parent then has to call
 * ReadParticle to get the values.
 */
#include "editors/CPEParticleDlg.h"

#include "editors/ParticleEditorLayout.h"

#include "view/ParticleDesc.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using pelayout::DuRect;

namespace {

// Text marks the fields that hold strings, which the number loop in ShowParticle skips; the others
// choose how a number is printed.
enum class PEFormat { Text, Fixed4, Fixed2, Int };

// One edit field with its label. The rect is in pixels, but labelX and labelY are dialog units,
// because AddLabel converts them itself.
struct PEEditField {
    int id;
    dialogs::Rect rect;
    const char* label;
    int labelX, labelY;
    PEFormat format;
};

// The row order is shared with the numbers array in ShowParticle, which is read by the same index.
// A row moved or inserted here needs the same change there, or a value appears in another field.
const PEEditField kPEEdits[CPEParticleDlg::kEditCount] = {
    {CPEParticleDlg::kNameId, DuRect(45, 23, 94, 14), "Name:", 10, 25, PEFormat::Text},
    {CPEParticleDlg::kPriorityId, DuRect(180, 23, 93, 14), "Priority:", 145, 25, PEFormat::Fixed4},
    {CPEParticleDlg::kDivideSizeId, DuRect(212, 39, 61, 14), "Divide Size (0 = off):", 145, 41, PEFormat::Fixed4},
    {CPEParticleDlg::kSkipId, DuRect(199, 55, 74, 14), "Skip probability:", 145, 57, PEFormat::Fixed4},
    {CPEParticleDlg::kMeshId, DuRect(45, 86, 94, 14), "Mesh:", 10, 88, PEFormat::Text},
    {CPEParticleDlg::kTex1Id, DuRect(45, 103, 94, 14), "Tex #1:", 10, 105, PEFormat::Text},
    {CPEParticleDlg::kTex2Id, DuRect(172, 103, 104, 14), "Tex #2:", 145, 105, PEFormat::Text},
    {CPEParticleDlg::kSequencePeriodId, DuRect(212, 87, 61, 13), "Sequence period(sec):", 145, 89, PEFormat::Fixed2},
    {CPEParticleDlg::kFarDistanceId, DuRect(78, 146, 60, 13), "Far distance", 10, 148, PEFormat::Fixed4},
    {CPEParticleDlg::kMaxGlobalId, DuRect(211, 146, 60, 13), "Max global", 145, 148, PEFormat::Int},
    {CPEParticleDlg::kWaterLevelId, DuRect(62, 248, 77, 14), "WaterLevel", 10, 250, PEFormat::Fixed4},
    {CPEParticleDlg::kSpeedInheritanceId, DuRect(196, 248, 77, 14), "SpeedInheritance", 145, 250, PEFormat::Fixed4},
};

struct PECombo {
    int id;
    dialogs::Rect rect;
    const char* label;   // null: the check box beside it names it
};

const PECombo kPECombos[CPEParticleDlg::kComboCount] = {
    {CPEParticleDlg::kTypeId, DuRect(45, 40, 94, 14), "Type:"},
    {CPEParticleDlg::kAreaId, DuRect(45, 56, 94, 14), "Area:"},
    {CPEParticleDlg::kAfterDeathEffectId, DuRect(61, 232, 78, 14), nullptr},
    {CPEParticleDlg::kInLifeEffectId, DuRect(186, 232, 87, 14), nullptr},
};

// Tells which field of the layer a box stands for: camera_mask, behaviour, or neither. None keeps
// a box out of both copy directions.
enum class PEMask { Camera, Behaviour, None };

// For a Behaviour row, bit is a single flag; for a Camera row it is a group of four flags that the
// box switches together.
struct PECheck {
    int id;
    dialogs::Rect rect;
    const char* caption;
    PEMask mask;
    uint32_t bit;
};

// Places a behaviour box in a grid of four columns and three rows, in dialog units: column 1, row
// 2 starts at 12 + 66 = 78 across and 190 + 18 = 208 down.
constexpr dialogs::Rect PECell(int col, int row) { return DuRect(12 + 66 * col, 190 + 9 * row, 62, 9); }

const PECheck kPEChecks[CPEParticleDlg::kCheckCount] = {
    {CPEParticleDlg::kMainId, DuRect(12, 168, 50, 10), "MAIN", PEMask::Camera, CPEParticleDlg::kMainCameras},
    {CPEParticleDlg::kReflectId, DuRect(78, 168, 50, 10), "REFLECT", PEMask::Camera, CPEParticleDlg::kReflectCameras},
    {CPEParticleDlg::kFlareId, DuRect(144, 168, 50, 10), "FLARE", PEMask::Camera, CPEParticleDlg::kFlareCameras},
    {CPEParticleDlg::kReservedId, DuRect(210, 168, 50, 10), "Reserved", PEMask::None, 0},
    {CPEParticleDlg::kVisibleId, PECell(0, 0), "Visible", PEMask::Behaviour, 0x40000},
    {CPEParticleDlg::kInitRotateId, PECell(1, 0), "InitRotate", PEMask::Behaviour, 0x4000},
    {CPEParticleDlg::kFloateId, PECell(2, 0), "Floate", PEMask::Behaviour, 0x100000},
    {CPEParticleDlg::kSinkId, PECell(3, 0), "Sink", PEMask::Behaviour, 0x200000},
    {CPEParticleDlg::kWindId, PECell(0, 1), "Wind", PEMask::Behaviour, 0x10000},
    {CPEParticleDlg::kAdditiveBlendId, PECell(1, 1), "Additive Blend", PEMask::Behaviour, 0x1000000},
    {CPEParticleDlg::kLocalSpaceId, PECell(2, 1), "Local Space", PEMask::Behaviour, 0x20000},
    {CPEParticleDlg::kUnderwaterId, PECell(3, 1), "Underwater", PEMask::Behaviour, 0x2000000},
    {CPEParticleDlg::kHdrId, PECell(0, 2), "HDR", PEMask::Behaviour, 0x4000000},
    {CPEParticleDlg::kShadowCasterId, PECell(1, 2), "Shadow caster", PEMask::Behaviour, 0x8000000},
    {CPEParticleDlg::kDistorterId, PECell(2, 2), "Distorter", PEMask::Behaviour, 0x10000000},
    {CPEParticleDlg::kPathAlignId, PECell(3, 2), "PathAlign", PEMask::Behaviour, 0x20000000},
    {CPEParticleDlg::kAfterDeathId, DuRect(12, 233, 48, 10), "AfterDeath", PEMask::Behaviour, 0x400000},
    {CPEParticleDlg::kInLifeId, DuRect(145, 233, 40, 10), "InLife", PEMask::Behaviour, 0x800000},
};

// A name's position is the type's value, as ShowParticle selects by particle.type and ReadParticle
// stores the index of the matching name. The list therefore cannot be reordered, and it needs at
// least KIND_COUNT names.
const char* const kPETypeNames[] = {"MESH", "BILLBOARD", "BILLASER", "FLOATING"};

struct PEAreaName {
    const char* name;
    int32_t area;
};
// The order the area combo lists them in.
const PEAreaName kPEAreas[] = {{"POINT", ParticleDesc::POINT},       {"LINE", ParticleDesc::LINE},
                               {"QUAD_S", ParticleDesc::QUAD_S},     {"CUBE_V", ParticleDesc::CUBE_V},
                               {"CIRCLE_L", ParticleDesc::CIRCLE_L}, {"SPHERE_S", ParticleDesc::SPHERE_S},
                               {"CIRCLE_S", ParticleDesc::CIRCLE_S}, {"SPHERE_V", ParticleDesc::SPHERE_V}};

// Finds the row with an id, which is also the index of its control. An id that is not in the table
// gives 0, so Field, Combo and Check then return the first control of their kind.
template <class T, size_t N>
int IndexOfId(const T (&table)[N], int nId)
{
    for (size_t i = 0; i < N; ++i)
        if (table[i].id == nId)
            return static_cast<int>(i);
    return 0;
}

// Prints a number the way its field shows it. ReadParticle later parses this same text, so the
// decimals here also limit what comes back: 1.23456 in a Fixed4 field shows as 1.2346 and is read
// as 1.2346. Int cuts the fraction off.
std::string FormatNumber(PEFormat format, double value)
{
    char text[64];
    switch (format) {
    case PEFormat::Fixed4: std::snprintf(text, sizeof text, "%.4f", value); break;
    case PEFormat::Fixed2: std::snprintf(text, sizeof text, "%.2f", value); break;
    default: std::snprintf(text, sizeof text, "%i", static_cast<int>(value)); break;
    }
    return text;
}

// atof stops at the first character that is not part of a number and gives 0 when there is none,
// so a cleared field reads as 0.
float ReadFloat(const CEditEx& edit) { return static_cast<float>(std::atof(edit.GetWindowText().c_str())); }

// The combo's entry of that exact text selected; a text that is none of
// them is offered as an entry of its own, so applying keeps it.
void SelectEffectName(CPEComboBox& combo, const StringA& sName)
{
    int nIndex = combo.FindStringExact(sName.c_str());
    if (nIndex == CPEComboBox::kNone)
        nIndex = combo.AddString(sName.c_str());
    // Either way nIndex is what the combo itself reported, so the selection holds wherever the
    // combo placed an added text.
    combo.SetCurSel(nIndex);
}

} // namespace

bool CPEParticleDlg::Create(dialogs::Wnd* pParent)
{
    if (!CreatePage(pParent, kTemplateId, 284, 278))
        return false;
    AddGroup(5, 8, 274, 68, "General");
    AddGroup(5, 76, 274, 46, "Associated files");
    AddGroup(5, 158, 274, 22, "Active cameras");
    AddGroup(5, 180, 274, 44, "Global behaviour");
    AddGroup(5, 224, 274, 44, "Additional particle emitters");
    for (size_t i = 0; i < kEditCount; ++i) {
        m_edits[i].CreateWnd(this, kPEEdits[i].rect, kPEEdits[i].id);
        AddLabel(kPEEdits[i].labelX, kPEEdits[i].labelY, kPEEdits[i].label);
    }
    for (size_t i = 0; i < kComboCount; ++i) {
        m_combos[i].CreateWnd(this, kPECombos[i].rect, kPECombos[i].id);
        // The rect is in pixels while AddLabel takes dialog units, so its top is scaled back by
        // 8/13 and lowered by 2 to line up with the text: a top of 65 pixels gives 40, and the
        // label goes to 42.
        if (kPECombos[i].label)
            AddLabel(10, kPECombos[i].rect.top * 8 / 13 + 2, kPECombos[i].label);
    }
    for (size_t i = 0; i < kCheckCount; ++i)
        m_checks[i].Create(kPEChecks[i].caption, dialogs::Button::Style::CheckBox, kPEChecks[i].rect, this,
                           kPEChecks[i].id);
    // The Reserved box is created like the others and then hidden and disabled. Leaving it out
    // instead would shift the boxes after it away from their rows in kPEChecks.
    CPECheckBox& reserved = Check(kReservedId);
    reserved.ShowWindow(false);
    reserved.EnableWindow(false);
    return true;
}

CEditEx& CPEParticleDlg::Field(int nId) noexcept { return m_edits[IndexOfId(kPEEdits, nId)]; }
CPEComboBox& CPEParticleDlg::Combo(int nId) noexcept { return m_combos[IndexOfId(kPECombos, nId)]; }
CPECheckBox& CPEParticleDlg::Check(int nId) noexcept { return m_checks[IndexOfId(kPEChecks, nId)]; }

// Joins the flags of the Behaviour rows, 0x3FF74000 with the present table. ReadParticle clears
// just these before setting the ticked ones, so a new row in kPEChecks is covered without a change
// here.
uint32_t CPEParticleDlg::ShownBehaviourBits() noexcept
{
    uint32_t dwBits = 0;
    for (const PECheck& check : kPEChecks)
        if (check.mask == PEMask::Behaviour)
            dwBits |= check.bit;
    return dwBits;
}

// Only enables or disables the boxes; their ticks stay as they are. ReadParticle therefore has to
// test Distorter itself before it takes the REFLECT and FLARE ticks.
void CPEParticleDlg::UpdateDistorterRule()
{
    const bool bEnable = !Check(kDistorterId).GetCheck();
    for (int nId : {kAdditiveBlendId, kHdrId, kReflectId, kFlareId})
        Check(nId).EnableWindow(bEnable);
}

void CPEParticleDlg::ShowParticle(const ParticleDesc& particle, const std::vector<StringA>& effectNames)
{
    // One value per row of kPEEdits; the zeros hold the places of the text fields, which are
    // filled by id below.
    const double numbers[kEditCount] = {0.0,
                                        particle.priority,
                                        particle.max_container_size,
                                        particle.random_skip,
                                        0.0,
                                        0.0,
                                        0.0,
                                        particle.texture_sequence_period,
                                        particle.far_distance,
                                        static_cast<double>(particle.max_global),
                                        particle.waterplane_offset,
                                        particle.parent_speed_inheritance};
    for (size_t i = 0; i < kEditCount; ++i)
        if (kPEEdits[i].format != PEFormat::Text)
            m_edits[i].SetText(FormatNumber(kPEEdits[i].format, numbers[i]));
    Field(kNameId).SetText(particle.name.c_str());
    Field(kMeshId).SetText(particle.mesh.c_str());
    // A layer with fewer textures shows empty fields, not the last layer's names.
    const uint32_t nTextures = particle.texture_names.GetSize();
    Field(kTex1Id).SetText(nTextures > 0 ? particle.texture_names[0].c_str() : "");
    Field(kTex2Id).SetText(nTextures > 1 ? particle.texture_names[1].c_str() : "");

    CPEComboBox& type = Combo(kTypeId);
    // Each list is emptied before it is filled, since this runs again for every layer shown and
    // the entries would otherwise pile up.
    type.ResetContent();
    for (const char* pszName : kPETypeNames)
        type.AddString(pszName);
    type.SetCurSel(particle.type);
    CPEComboBox& area = Combo(kAreaId);
    area.ResetContent();
    // The area list is not in the order of the area values, so the index is noted while filling.
    // An area missing from the table leaves kNone.
    int nArea = CPEComboBox::kNone;
    for (const PEAreaName& entry : kPEAreas) {
        const int nIndex = area.AddString(entry.name);
        if (entry.area == particle.area)
            nArea = nIndex;
    }
    area.SetCurSel(nArea);

    // A camera box is ticked if at least one flag of its group is set: a camera_mask of 0x021
    // ticks MAIN and REFLECT. The Reserved box is left alone.
    for (size_t i = 0; i < kCheckCount; ++i) {
        const PECheck& check = kPEChecks[i];
        if (check.mask == PEMask::Camera)
            m_checks[i].SetCheck((static_cast<uint32_t>(particle.camera_mask) & check.bit) != 0);
        else if (check.mask == PEMask::Behaviour)
            m_checks[i].SetCheck((particle.behaviour & check.bit) != 0);
    }
    // Has to follow the loop above, as it reads the Distorter tick just set.
    UpdateDistorterRule();

    // Emptying the lists also drops a name that SelectEffectName added for the previous layer.
    // Both are refilled before the layer's own effects are looked up in them.
    for (int nId : {kInLifeEffectId, kAfterDeathEffectId}) {
        CPEComboBox& combo = Combo(nId);
        combo.ResetContent();
        for (const StringA& sName : effectNames)
            combo.AddString(sName.c_str());
    }
    SelectEffectName(Combo(kInLifeEffectId), particle.trail_effect);
    SelectEffectName(Combo(kAfterDeathEffectId), particle.death_effect);
}

// The layer passed in is both source and target: behaviour flags without a box and the textures
// from the third on are taken from it. It should be the layer that was shown, or those parts of
// another layer get mixed with these fields.
void CPEParticleDlg::ReadParticle(ParticleDesc& particle)
{
    particle.name = Field(kNameId).GetWindowText().c_str();
    const std::string sType = Combo(kTypeId).GetSelectedText();
    // MESH here and POINT below are the fallbacks when the selected text matches no name.
    particle.type = ParticleDesc::MESH;
    for (int32_t k = 0; k < ParticleDesc::KIND_COUNT; ++k)
        if (sType == kPETypeNames[k])
            particle.type = k;
    const std::string sArea = Combo(kAreaId).GetSelectedText();
    particle.area = ParticleDesc::POINT;
    for (const PEAreaName& entry : kPEAreas)
        if (sArea == entry.name)
            particle.area = entry.area;

    // Clears the flags that have a box, then sets those ticked. With behaviour 0x90001 and only
    // Additive Blend ticked, 0x80001 has no box and stays, 0x10000 (Wind) goes, and the result is
    // 0x1080001.
    uint32_t dwBehaviour = particle.behaviour & ~ShownBehaviourBits();
    for (size_t i = 0; i < kCheckCount; ++i)
        if (kPEChecks[i].mask == PEMask::Behaviour && m_checks[i].GetCheck())
            dwBehaviour |= kPEChecks[i].bit;
    particle.behaviour = dwBehaviour;
    // The mask is built anew, a whole group per box: a layer with 0x001 shows MAIN ticked and
    // comes back as 0x00F, and flags outside the three groups are not kept. With Distorter ticked,
    // REFLECT and FLARE add nothing, whatever their ticks.
    int32_t nCameras = Check(kMainId).GetCheck() ? kMainCameras : 0;
    if (!Check(kDistorterId).GetCheck()) {
        if (Check(kReflectId).GetCheck())
            nCameras |= kReflectCameras;
        if (Check(kFlareId).GetCheck())
            nCameras |= kFlareCameras;
    }
    particle.camera_mask = nCameras;
    particle.trail_effect = Combo(kInLifeEffectId).GetSelectedText().c_str();
    particle.death_effect = Combo(kAfterDeathEffectId).GetSelectedText().c_str();

    // The new list is gathered first, because the later names still have to be read from the
    // layer. An empty field is skipped and the rest close up: with textures a, b, c and Tex #1
    // cleared, the list becomes b, c, and the next ShowParticle puts b in the first field.
    ARRAY<StringA> names;
    for (int nId : {kTex1Id, kTex2Id})
        if (!Field(nId).GetWindowText().empty())
            names.Add(StringA(Field(nId).GetWindowText().c_str()));
    for (uint32_t i = 2; i < particle.texture_names.GetSize(); ++i)
        names.Add(particle.texture_names[i]);
    // Both arrays are emptied together so that AddTexture starts from nothing; the names survive
    // in the local list.
    particle.texture_names.SetSize(0);
    particle.textures.SetSize(0);
    for (const StringA& sName : names)
        particle.AddTexture(sName);

    particle.mesh = Field(kMeshId).GetWindowText().c_str();
    particle.priority = ReadFloat(Field(kPriorityId));
    particle.max_container_size = ReadFloat(Field(kDivideSizeId));
    particle.random_skip = ReadFloat(Field(kSkipId));
    particle.texture_sequence_period = ReadFloat(Field(kSequencePeriodId));
    particle.far_distance = ReadFloat(Field(kFarDistanceId));
    particle.max_global = std::atoi(Field(kMaxGlobalId).GetWindowText().c_str());
    particle.waterplane_offset = ReadFloat(Field(kWaterLevelId));
    particle.parent_speed_inheritance = ReadFloat(Field(kSpeedInheritanceId));
}

// Edit fields are announced on s_msgEnter, combos only when their selection changes, and check
// boxes on every command they send. Combos and boxes share kWmCommand, so the sender's type tells
// them apart.
intptr_t CPEParticleDlg::OnMessage(unsigned uMsg, dialogs::Wnd* pSender, intptr_t lParam)
{
    if (uMsg == CEditEx::s_msgEnter) {
        NotifyParent(s_msgDataChanged, 0);
    } else if (uMsg == dialogs::kWmCommand && dynamic_cast<CPEComboBox*>(pSender) &&
               lParam == CPEComboBox::kCbnSelChange) {
        NotifyParent(s_msgDataChanged, 0);
    } else if (uMsg == dialogs::kWmCommand && dynamic_cast<CPECheckBox*>(pSender)) {
        // ReadParticle looks at the Distorter tick and not at which boxes are enabled, so a parent
        // that reads the fields during this call gets the same cameras as after the rule is
        // updated.
        NotifyParent(s_msgDataChanged, 0);
        UpdateDistorterRule();
    }
    return 0;
}
