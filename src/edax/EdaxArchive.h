#pragma once
#include <cstdint>

class EdaxStruct;
class XmlDocument;

// What one call of EdaxStruct::Transfer is asked to do.
constexpr uint32_t EDAX_DATA = 0x1;
constexpr uint32_t EDAX_EDITOR = 0x2;
constexpr uint32_t EDAX_WRITE = 0x4;
constexpr uint32_t EDAX_READ = 0x8;
constexpr uint32_t EDAX_ALL_ITEMS = 0x10;
constexpr uint32_t EDAX_ONE_ITEM = 0x20;
constexpr uint32_t EDAX_FILL_TREE = 0x40;
constexpr uint32_t EDAX_EDIT_DIALOG = 0x80;
constexpr uint32_t EDAX_CONTEXT_MENU = 0x100;
constexpr uint32_t EDAX_CONTEXT_COMMAND = 0x200;
constexpr uint32_t EDAX_XML_CLASS_ONLY = 0x400;
constexpr uint32_t EDAX_XML_INLINE = 0x800;

// Options of one field, passed by the record with the field.
constexpr uint32_t EDAX_F_NO_DATA = 0x1000;
constexpr uint32_t EDAX_F_NO_EDITOR = 0x2000;
constexpr uint32_t EDAX_F_REQUIRED = 0x4000;
constexpr uint32_t EDAX_F_FLAGS = 0x10000;
constexpr uint32_t EDAX_F_ENUM = 0x20000;
constexpr uint32_t EDAX_F_FILENAME = 0x40000;
constexpr uint32_t EDAX_F_COLOR = 0x80000;
constexpr uint32_t EDAX_F_KEEP = 0x200000;

// How records reached through pointers are written.
enum EdaxXmlMode : int {
    EDAX_MODE_CLASS_ONLY = 0,
    EDAX_MODE_FILES = 1,
    EDAX_MODE_INLINE = 2,
};

// Menu command every record offers first: save to the default file.
constexpr uint32_t EDAX_COMMAND_SAVE = 0xF000001;

// An item address: field id in the low half, list position (from 1) in the
// high half, 0 for the field itself.
constexpr uint32_t EdaxItemAddress(uint32_t dwFieldId, uint32_t dwPosition = 0)
{
    return (dwPosition << 16) | (dwFieldId & 0xFFFF);
}

// The transfer record handed to EdaxStruct::Transfer; lives on the caller's
// stack for one inherited operation.
struct EdaxArchive {
    EdaxStruct* m_pOwner = nullptr;
    uint32_t m_dwFlags = 0;
    uint32_t m_dwItem = 0;
    void* m_pTarget = nullptr;
    void* m_hItem = nullptr;
    uint32_t m_nCommand = 0;
    void* m_pResult = nullptr;

    bool Has(uint32_t dwFlags) const noexcept { return (m_dwFlags & dwFlags) != 0; }
    bool IsData() const noexcept { return Has(EDAX_DATA); }
    bool IsEditor() const noexcept { return Has(EDAX_EDITOR); }
    bool IsWriting() const noexcept { return Has(EDAX_WRITE); }
    // The document of a data transfer; null otherwise.
    XmlDocument* GetDocument() const noexcept
    {
        return IsData() ? static_cast<XmlDocument*>(m_pTarget) : nullptr;
    }
    // The mode the flags select for records reached through pointers.
    EdaxXmlMode GetXmlMode() const noexcept
    {
        if (Has(EDAX_XML_CLASS_ONLY))
            return EDAX_MODE_CLASS_ONLY;
        return Has(EDAX_XML_INLINE) ? EDAX_MODE_INLINE : EDAX_MODE_FILES;
    }
    // Whether an editor operation is meant for a scalar field of this id;
    // scalars compare the whole address, so list positions never match them.
    bool Matches(uint32_t dwFieldId) const noexcept
    {
        return Has(EDAX_ALL_ITEMS) || (Has(EDAX_ONE_ITEM) && m_dwItem == dwFieldId);
    }
    // Whether it is meant for a container field of this id or one of its elements.
    bool MatchesContainer(uint32_t dwFieldId) const noexcept
    {
        return Has(EDAX_ALL_ITEMS) || (Has(EDAX_ONE_ITEM) && (m_dwItem & 0xFFFF) == dwFieldId);
    }
};
