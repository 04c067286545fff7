/*
 * Turns saving, loading and editor operations into calls of the record's virtual Transfer, which
 * differ in the flags and target of the archive. Data operations hand over an XmlDocument as the
 * target, editor operations a control, a menu or a tree. Results of editor operations come back in
 * the archive, which is why those methods create it themselves and pass it to RunEditor. File
 * loads through LoadXml first check the name of the root element.
 */
#include "edax/EdaxStruct.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/EdaxEditor.h"
#include "edax/RecordRoot.h"

#include <cxxabi.h>

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kLoadFlags = EDAX_DATA | EDAX_READ;
constexpr uint32_t kSaveFlags = EDAX_DATA | EDAX_WRITE;

// Files mode has no flag of its own: it yields 0, as does any value other than class-only and
// inline.
uint32_t ModeFlags(int nMode) noexcept
{
    if (nMode == EDAX_MODE_CLASS_ONLY)
        return EDAX_XML_CLASS_ONLY;
    return nMode == EDAX_MODE_INLINE ? EDAX_XML_INLINE : 0;
}

constexpr const char* kRecordRoot = "root";

void LogForeignRoot(XmlDocument& doc, const char* pszRoot)
{
    Logger::Instance().Log(Logger::Error, "edax\\transport", __LINE__,
                           "Record file '%s' has the root element '%s' where '%s' is expected; nothing is read",
                           doc.GetPath().c_str(), pszRoot, kRecordRoot);
}

// The document's top element, wherever the node stands in it.
pugi::xml_node TopElement(const pugi::xml_node& node)
{
    // Comments or a declaration can stand before the top element, so the first child is not
    // enough. An empty node gives an empty result.
    for (pugi::xml_node child = node.root().first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            return child;
    return {};
}

// Nested records stand on elements of their own name and pass, and so do
// documents made in memory, which callers shape as they need.
bool IsReadableRoot(XmlDocument& doc)
{
    const pugi::xml_node cursor = doc.GetCursor();
    // Only the top element of a document with a path is checked: a file whose top element is
    // "effect" is refused, while an "effect" nested under "root" passes. An empty cursor passes
    // too, and the transfer then finds no elements.
    if (doc.GetPath().IsEmpty() || cursor.parent().type() != pugi::node_document ||
        std::strcmp(cursor.name(), kRecordRoot) == 0)
        return true;
    LogForeignRoot(doc, cursor.name());
    return false;
}

class StringWriter final : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { m_text.append(static_cast<const char*>(data), size); }
    std::string m_text;
};

} // namespace

// Unlike IsReadableRoot, this looks at the top element wherever the cursor stands. A document with
// no path or an empty cursor counts as having the right root, so CheckRecordRoot logs nothing for
// it.
bool HasRecordRoot(XmlDocument& doc)
{
    const pugi::xml_node cursor = doc.GetCursor();
    if (doc.GetPath().IsEmpty() || cursor.empty())
        return true;
    return std::strcmp(TopElement(cursor).name(), kRecordRoot) == 0;
}

bool CheckRecordRoot(XmlDocument& doc)
{
    if (HasRecordRoot(doc))
        return true;
    LogForeignRoot(doc, TopElement(doc.GetCursor()).name());
    return false;
}

StringA EdaxTypeName(const std::type_info& type)
{
    int nStatus = 0;
    // The demangler returns a malloc buffer, hence std::free. If it fails, the mangled name is
    // used instead.
    std::unique_ptr<char, void (*)(void*)> pName(abi::__cxa_demangle(type.name(), nullptr, nullptr, &nStatus),
                                                 std::free);
    return StringA(nStatus == 0 && pName ? pName.get() : type.name());
}

EdaxStruct::~EdaxStruct() = default;

void EdaxStruct::Transfer(EdaxArchive&) {}

// With this default, reading a pointer field of the record ends in the throw of EdaxReadObjectRef,
// so a record with such fields must override it.
EdaxStruct* EdaxStruct::CreateItem(const StringA&)
{
    return nullptr;
}

void EdaxStruct::TransferXml(XmlDocument& doc, int nMode, uint32_t dwArg)
{
    doc.SetTransferMode(nMode);
    doc.SetTransferArg(dwArg);
    EdaxArchive ar;
    ar.m_pOwner = this;
    ar.m_dwFlags = kSaveFlags | ModeFlags(nMode);
    ar.m_pTarget = &doc;
    Transfer(ar);
}

void EdaxStruct::LoadXml(XmlDocument& doc)
{
    if (!IsReadableRoot(doc))
        return;
    EdaxArchive ar;
    // The owner is the record whose CreateItem is asked for the records its pointer fields refer
    // to.
    ar.m_pOwner = this;
    ar.m_dwFlags = kLoadFlags;
    ar.m_pTarget = &doc;
    Transfer(ar);
}

void EdaxStruct::LoadDefault()
{
    XmlDocument doc(GetDefaultFileName(), false);
    // A virtual call, so the post-load work of a derived record runs here as well.
    LoadXml(doc);
}

void EdaxStruct::SaveDefault()
{
    SaveToFile(GetDefaultFileName());
}

void EdaxStruct::SaveToFile(const StringA& sPath)
{
    XmlDocument doc(sPath, true);
    // Files mode also saves each non-null referenced record that has a file name to that file.
    TransferXml(doc, EDAX_MODE_FILES, 0);
    doc.Save();
}

void EdaxStruct::WriteToFile(const StringA& sPath, unsigned nFormatFlags)
{
    XmlDocument doc(sPath, true);
    TransferXml(doc, EDAX_MODE_FILES, 0);
    // The caller's format flags apply to this file only; files of referenced records are saved
    // during the transfer by their own documents.
    if (doc.GetDocument())
        SaveDocumentToFile(*doc.GetDocument(), doc.GetPath(), nFormatFlags);
}

// Sets just these four archive fields, so a caller can fill in others beforehand and read results
// afterwards.
void EdaxStruct::RunEditor(uint32_t dwFlags, uint32_t dwItem, void* pTarget, EdaxArchive& ar)
{
    ar.m_pOwner = this;
    ar.m_dwFlags = dwFlags;
    ar.m_dwItem = dwItem;
    ar.m_pTarget = pTarget;
    Transfer(ar);
}

void EdaxStruct::WriteToEditor(uint32_t dwFieldId, void* pControl)
{
    EdaxArchive ar;
    RunEditor(EDAX_EDITOR | EDAX_WRITE | EDAX_ONE_ITEM, dwFieldId, pControl, ar);
}

void EdaxStruct::ReadFromEditor(uint32_t dwFieldId, void* pControl)
{
    EdaxArchive ar;
    RunEditor(EDAX_EDITOR | EDAX_READ | EDAX_ONE_ITEM, dwFieldId, pControl, ar);
}

void* EdaxStruct::EditItem(uint32_t dwFieldId)
{
    EdaxArchive ar;
    RunEditor(EDAX_EDITOR | EDAX_ONE_ITEM | EDAX_EDIT_DIALOG, dwFieldId, nullptr, ar);
    return ar.m_pResult;
}

void EdaxStruct::BuildContextMenu(uint32_t dwItem, void* pMenu)
{
    // Added before the transfer so that "Save" stands above any entries the fields append. With no
    // editor registered it is left out.
    if (IEdaxEditor* pEditor = EdaxEditor::Get())
        pEditor->AppendMenuEntry(pMenu, "Save", EDAX_COMMAND_SAVE);
    EdaxArchive ar;
    RunEditor(EDAX_EDITOR | EDAX_CONTEXT_MENU | EDAX_ALL_ITEMS, dwItem, pMenu, ar);
}

void EdaxStruct::OnContextCommand(uint32_t dwItem, uint32_t nCommand, void* pTree)
{
    // Saving does not end the command: it still goes on to the field below.
    if (nCommand == EDAX_COMMAND_SAVE)
        SaveDefault();
    EdaxArchive ar;
    IEdaxEditor* pEditor = EdaxEditor::Get();
    // The item and command must be in place before RunEditor, which starts the transfer at once.
    ar.m_hItem = pEditor ? pEditor->GetSelectedItem(pTree) : nullptr;
    ar.m_nCommand = nCommand;
    RunEditor(EDAX_EDITOR | EDAX_CONTEXT_COMMAND | EDAX_ONE_ITEM, dwItem, pTree, ar);
}

void* EdaxStruct::InsertIntoTree(void* pTree, void* hParent, uintptr_t dwData, int nImage)
{
    IEdaxEditor* pEditor = EdaxEditor::Get();
    if (!pEditor)
        return nullptr;
    EdaxArchive ar;
    // The record's item comes first because the fields' items go beneath it. The handle is read
    // back from the archive at the end, so a transfer that changes m_hItem has to restore it.
    ar.m_hItem = pEditor->InsertRecordItem(*this, pTree, hParent, dwData, nImage);
    RunEditor(EDAX_EDITOR | EDAX_ALL_ITEMS | EDAX_FILL_TREE, 0, pTree, ar);
    return ar.m_hItem;
}

StringA EdaxStruct::GetEditorCaption() const
{
    // typeid on the object gives the derived class, so the caption names the actual record type.
    return FormatString("[%s] (0x%" PRIxPTR ")", EdaxTypeName(typeid(*this)).c_str(),
                        reinterpret_cast<uintptr_t>(this));
}

StringA EdaxStruct::GetDefaultFileName() const
{
    // Records that do not override this share one file, so a default save of one replaces that of
    // another.
    return ProgramFolder + "killme.xml";
}

StringA EdaxStruct::SaveToString(int nMode, uint32_t dwArg)
{
    XmlDocument doc;
    // Files mode, the default, still writes referenced records to their own files and puts only
    // their names in the text; inline mode keeps everything in the string.
    TransferXml(doc, nMode, dwArg);
    StringWriter writer;
    doc.GetDocument()->save(writer, "\t", XmlDocument::kSaveFormat, pugi::encoding_utf8);
    return StringA(writer.m_text.data(), static_cast<uint32_t>(writer.m_text.size()));
}

void EdaxStruct::LoadFromString(const char* pszText, int nMode, uint32_t dwArg)
{
    XmlDocument doc;
    doc.ParseText(pszText);
    doc.SetTransferMode(nMode);
    doc.SetTransferArg(dwArg);
    EdaxArchive ar;
    ar.m_pOwner = this;
    ar.m_dwFlags = kLoadFlags;
    ar.m_pTarget = &doc;
    // Calls Transfer directly, not LoadXml, so neither the root check nor the post-load work of an
    // override runs.
    Transfer(ar);
}
