#pragma once
#include "config/InputBlock.h"
#include "config/InputCommandGroup.h"
#include "core/Array.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <cstdint>
#include <map>
#include <utility>

// The player's key bindings, kept in "settings_input.xml": named binding
// blocks that missions register with the input system by name. Read from
// the profile's folder, or from the game data's default file when the
// profile has none or defaults are asked for; saved to the profile's folder.
class InputSettings : public EdaxStruct {
public:
    using KeyPair = std::pair<int32_t, int32_t>;

    struct sInput : EdaxStruct {
        ARRAY<INPUT_BLOCK> input_block;   // in file order
        void Transfer(EdaxArchive& ar) override;
    };

    static constexpr const char* kFileName = "settings_input.xml";
    // The block the command list leaves out.
    static constexpr const char* kSystemBlockName = "system";

    // sProfileFolder ends with a separator; empty means no profile, so only
    // the default file is read and nothing can be saved.
    explicit InputSettings(const StringA& sProfileFolder, bool bDefaults = false);

    void Transfer(EdaxArchive& ar) override;
    StringA GetDefaultFileName() const override;

    // The first block of exactly that name; null for an empty name or none.
    INPUT_BLOCK* FindBlock(const StringA& sName);
    // key_1 and key_2 of the first key binding of the command, blocks and
    // bindings in order; {-1, -1} when there is none. Hits are remembered
    // until the next rebinding.
    KeyPair GetCommandKeys(uint32_t dwCommand) const;
    // Rebinds a command given by name; "-" or "+" before the name selects the
    // lowering or raising keys of an axis command. Key names: empty unbinds,
    // an unknown name gives code 0. The shortcut is never changed.
    void SetCommandKeys(const StringA& sCommand, const StringA& sKey1, const StringA& sKey2);
    // Every block but "system", with one row per key binding and two per
    // axis binding; bHideShortcutKeys leaves out key bindings with a shortcut.
    void BuildCommandList(ARRAY<InputCommandGroup>& aGroups, bool bHideShortcutKeys) const;
    // Writes the profile's file whole; false (logged) when it was not written.
    bool Save();

    sInput input_setting;

private:
    void Load(bool bDefaults);
    void FillGroup(const INPUT_BLOCK& block, bool bHideShortcutKeys, InputCommandGroup& group) const;

    StringA m_sProfileFolder;
    mutable std::map<uint32_t, KeyPair> m_mapCommandKeys;
};
