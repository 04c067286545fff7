#pragma once
#include "core/Saveable.h"
#include "core/StringA.h"
#include "edax/EdaxArchive.h"

#include <cstdint>
#include <typeinfo>

class XmlDocument;

// The base of every reflected record. A record names its fields once, in
// Transfer, one transport call per field; loading and saving XML files and
// XML text, the default file and the editor operations are inherited and
// differ only in the archive they hand to Transfer.
class EdaxStruct : public SaveLoadSystem::Saveable {
public:
    EdaxStruct() = default;
    EdaxStruct(const EdaxStruct&) = default;
    EdaxStruct& operator=(const EdaxStruct&) = default;
    ~EdaxStruct() override;

    // The field list; derived records call their base's Transfer first.
    virtual void Transfer(EdaxArchive& ar);
    // Factory for records referred to by class id; null for an unknown id.
    virtual EdaxStruct* CreateItem(const StringA& sClassId);
    // Writes the fields under the document's cursor in the given mode
    // (EdaxXmlMode); the pair is stored in the document first.
    virtual void TransferXml(XmlDocument& doc, int nMode, uint32_t dwArg);
    // Reads the fields from the document's cursor element. Records with
    // post-load work override it and call the base first.
    virtual void LoadXml(XmlDocument& doc);
    virtual void LoadDefault();
    virtual void SaveDefault();
    virtual void SaveToFile(const StringA& sPath);
    virtual void WriteToFile(const StringA& sPath, unsigned nFormatFlags);
    virtual void WriteToEditor(uint32_t dwFieldId, void* pControl);
    virtual void ReadFromEditor(uint32_t dwFieldId, void* pControl);
    // The dialog opened for the field, or null.
    virtual void* EditItem(uint32_t dwFieldId);
    virtual void BuildContextMenu(uint32_t dwItem, void* pMenu);
    virtual void OnContextCommand(uint32_t dwItem, uint32_t nCommand, void* pTree);
    // "[ClassName] (0xaddress)".
    virtual StringA GetEditorCaption() const;
    virtual StringA GetDefaultFileName() const;

    // Inserts the record's tree item under hParent, then its fields' items.
    void* InsertIntoTree(void* pTree, void* hParent, uintptr_t dwData, int nImage);

    // The record as XML text (an element "root" holding its fields).
    StringA SaveToString(int nMode = EDAX_MODE_FILES, uint32_t dwArg = 0);
    // Reads the record from XML text; text that does not parse reads as a
    // document without elements.
    void LoadFromString(const char* pszText, int nMode = EDAX_MODE_FILES, uint32_t dwArg = 0);

    uint32_t m_dwTag = 0;   // save serial; never read here
    StringA m_sRef;         // own file of a record reached through a reference
    StringA m_sClassId;     // class id the record was created under

private:
    void RunEditor(uint32_t dwFlags, uint32_t dwItem, void* pTarget, EdaxArchive& ar);
};

// The demangled run-time name of a type ("CNavalObject", "ns::Foo<int>").
StringA EdaxTypeName(const std::type_info& type);
