/*
 * Loads the key bindings, looks them up and changes them by command, and writes them to the
 * profile's folder. The constructor loads at once, from the profile's file or else from the
 * default one, and what it finds decides whether a later save is allowed. The bindings live in
 * input_setting; lookups of a command's keys go through a cache that rebinding empties. The
 * command list gives commands and keys as names, and rebinding takes the same names back.
 */
#include "config/InputSettings.h"

#include "config/DamagedFile.h"
#include "config/InputNames.h"
#include "edax/RecordField.h"
#include "config/RecordFile.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "platform/os/PathResolver.h"

namespace {

constexpr const char* kInputSettingsLog = "input\\InputSettings";
constexpr uint32_t kNoCommand = 0xFFFFFFFFu;

// A command text of the options screen: an axis side ("-" lowers, "+"
// raises) or a key binding, and the command it names (0 when unknown).
struct CommandText {
    bool bAxis = false;
    bool bLowering = false;
    uint32_t dwCommand = kNoCommand;
};

// Splits off the sign that FillGroup puts before axis commands: "-IUD_NAVAL_TURNING" gives an
// axis, lowering, command 12025, while "IUK_HUD_HELP" gives a key binding, command 12041.
CommandText ParseCommandText(const StringA& sText) {
    CommandText command;
    std::string_view name = sText.View();
    if (!name.empty() && (name.front() == '-' || name.front() == '+')) {
        command.bAxis = true;
        command.bLowering = name.front() == '-';
        name.remove_prefix(1);
    }
    // A failed read leaves kNoCommand in place, which is also the unset value, so an unknown name
    // is changed to 0, a code no named command has.
    if (!ReadInputCommandName(name, command.dwCommand))
        command.dwCommand = 0;
    return command;
}

InputCommandRow MakeRow(StringA sCommand, int32_t nKey1, int32_t nKey2, int32_t nShortcut) {
    return {StringA(), std::move(sCommand), InputKeyName(nKey1), InputKeyName(nKey2), InputKeyName(nShortcut)};
}

} // namespace

void InputSettings::sInput::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    RecordField(ar, input_block, "input_block");
}

InputSettings::InputSettings(const StringA& sProfileFolder, bool bDefaults) : m_sProfileFolder(sProfileFolder) {
    Load(bDefaults);
}

void InputSettings::Transfer(EdaxArchive& ar) {
    EdaxStruct::Transfer(ar);
    RecordField(ar, input_setting, "input_setting");
}

StringA InputSettings::GetDefaultFileName() const {
    return m_sProfileFolder + kFileName;
}

void InputSettings::Load(bool bDefaults) {
    m_bSaveBlocked = false;
    const StringA sProfileFile = GetDefaultFileName();
    // An empty folder is ruled out before the path is tested, because the path would then be just
    // the bare file name. When defaults are asked for, the profile's file is not examined and
    // m_bSaveBlocked stays false.
    const bool bProfile = !bDefaults && !m_sProfileFolder.IsEmpty() && os::PathExists(sProfileFile.View());
    if (!bProfile || !LoadProfileFile(sProfileFile))
        LoadDefaults();
}

bool InputSettings::LoadProfileFile(const StringA& sPath) {
    Logger& log = Logger::Instance();
    StringA sReason;
    // Has to come before the document is opened: a file that fails to open below is moved aside as
    // damaged, while an unreadable one is left in place and blocks Save.
    if (DamagedFile::IsUnreadable(sPath, sReason)) {
        m_bSaveBlocked = true;
        log.Log(Logger::Error, kInputSettingsLog, __LINE__,
                "Input settings '%s' cannot be read (%s); the default bindings are used and it will not be saved",
                sPath.c_str(), sReason.c_str());
        return false;
    }
    XmlDocument doc(sPath, false);
    if (!doc.IsOpen()) {
        const StringA sAside = DamagedFile::KeepAside(sPath);
        log.Log(Logger::Error, kInputSettingsLog, __LINE__,
                "Input settings '%s' could not be read; it was kept as '%s' and the default bindings are used",
                sPath.c_str(), sAside.IsEmpty() ? "(not moved)" : sAside.c_str());
        return false;
    }
    LoadXml(doc);
    // A file that opens but holds no blocks counts as a failure too, so Load goes on to the
    // defaults. It is not moved aside, and saving stays allowed.
    if (input_setting.input_block.GetSize() == 0) {
        log.Log(Logger::Error, kInputSettingsLog, __LINE__,
                "Input settings '%s' hold no binding blocks; the default bindings are used", sPath.c_str());
        return false;
    }
    log.Log(Logger::Notice, kInputSettingsLog, __LINE__, "Input settings: %u blocks from '%s'",
            input_setting.input_block.GetSize(), doc.GetPath().c_str());
    return true;
}

void InputSettings::LoadDefaults() {
    // The default bindings are found by their bare name through the game-data
    // search folders.
    XmlDocument doc(StringA(kFileName), false);
    LoadXml(doc);
    Logger::Instance().Log(Logger::Notice, kInputSettingsLog, __LINE__, "Input settings: %u blocks from '%s'",
                           input_setting.input_block.GetSize(), doc.GetPath().c_str());
}

INPUT_BLOCK* InputSettings::FindBlock(const StringA& sName) {
    if (sName.IsEmpty())
        return nullptr;
    for (INPUT_BLOCK& block : input_setting.input_block) {
        if (block.m_sName == sName)
            return &block;
    }
    return nullptr;
}

// Searches key bindings only, so a command found just on an axis gives the unset pair. A miss is
// not stored and is searched again on the next call.
InputSettings::KeyPair InputSettings::GetCommandKeys(uint32_t dwCommand) const {
    if (const auto it = m_mapCommandKeys.find(dwCommand); it != m_mapCommandKeys.end())
        return it->second;
    for (const INPUT_BLOCK& block : input_setting.input_block) {
        for (const INPUT_KEY& key : block.m_aKey) {
            if (key.m_dwCommand == dwCommand)
                return m_mapCommandKeys[dwCommand] = {key.m_nKey1, key.m_nKey2};
        }
    }
    return {INPUT_NONE, INPUT_NONE};
}

void InputSettings::SetCommandKeys(const StringA& sCommand, const StringA& sKey1, const StringA& sKey2) {
    // Emptied whole, so GetCommandKeys cannot return keys from before the rebinding.
    m_mapCommandKeys.clear();
    const CommandText command = ParseCommandText(sCommand);
    const int32_t nKey1 = InputKeyCode(sKey1.View());
    const int32_t nKey2 = InputKeyCode(sKey2.View());
    // Each break below leaves just the inner loop, so the first match in every block gets the new
    // keys, not only the first match overall.
    for (INPUT_BLOCK& block : input_setting.input_block) {
        if (command.bAxis) {
            // The conditional picks the field to assign to: "-IUD_NAVAL_TURNING" with IK_A and an
            // empty second key sets m_nKey1L to 30 and m_nKey2L to INPUT_NONE, and leaves the
            // raising keys alone.
            for (INPUT_DEFLECTION& deflection : block.m_aDeflection) {
                if (deflection.m_dwCommand != command.dwCommand)
                    continue;
                (command.bLowering ? deflection.m_nKey1L : deflection.m_nKey1H) = nKey1;
                (command.bLowering ? deflection.m_nKey2L : deflection.m_nKey2H) = nKey2;
                break;
            }
        } else {
            for (INPUT_KEY& key : block.m_aKey) {
                if (key.m_dwCommand != command.dwCommand)
                    continue;
                key.m_nKey1 = nKey1;
                key.m_nKey2 = nKey2;
                break;
            }
        }
    }
}

void InputSettings::BuildCommandList(ARRAY<InputCommandGroup>& aGroups, bool bHideShortcutKeys) const {
    aGroups.SetSize(0);
    for (const INPUT_BLOCK& block : input_setting.input_block) {
        if (block.m_sName == kSystemBlockName)
            continue;
        InputCommandGroup* pGroup = aGroups.AddNew();
        pGroup->m_sBlockName = block.m_sName;
        FillGroup(block, bHideShortcutKeys, *pGroup);
    }
}

// Axis bindings come before key bindings. Their "-" and "+" prefixes are what ParseCommandText
// looks for, so a row's command text can go to SetCommandKeys as it is.
void InputSettings::FillGroup(const INPUT_BLOCK& block, bool bHideShortcutKeys, InputCommandGroup& group) const {
    for (const INPUT_DEFLECTION& d : block.m_aDeflection) {
        const char* pszName = InputCommandName(d.m_dwCommand);
        group.m_aRows.Add(MakeRow(StringA("-") + pszName, d.m_nKey1L, d.m_nKey2L, INPUT_NONE));
        group.m_aRows.Add(MakeRow(StringA("+") + pszName, d.m_nKey1H, d.m_nKey2H, INPUT_NONE));
    }
    for (const INPUT_KEY& key : block.m_aKey) {
        if (bHideShortcutKeys && key.m_nShortcut != INPUT_NONE)
            continue;
        group.m_aRows.Add(MakeRow(InputCommandName(key.m_dwCommand), key.m_nKey1, key.m_nKey2, key.m_nShortcut));
    }
}

bool InputSettings::Save() {
    // Set when LoadProfileFile found the file unreadable; writing now would replace bindings that
    // were never loaded.
    if (m_bSaveBlocked) {
        Logger::Instance().Log(Logger::Error, kInputSettingsLog, __LINE__, "Input settings '%s' may not be read; not replaced",
                               GetDefaultFileName().c_str());
        return false;
    }
    if (m_sProfileFolder.IsEmpty()) {
        // Without a profile the only file is the shipped default, which must
        // never be overwritten.
        Logger::Instance().Log(Logger::Error, kInputSettingsLog, __LINE__, "Input settings not saved: no profile folder");
        return false;
    }
    return SaveRecordFile(*this, m_sProfileFolder, kFileName);
}
