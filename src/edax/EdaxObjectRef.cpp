/*
 * Writes and reads records held through pointers as elements that carry a class id and then the
 * record's fields or the name of its own file. A write goes from EdaxWriteObjectRef into the
 * record's TransferXml, which can come back here for the records it points to. A read takes two
 * steps, CreateReferenced and then LoadReferenced, both with the cursor on the same element.
 * Static stacks and a depth counter, shared by the nested calls, end cycles and limit nesting.
 */
#include "edax/EdaxObjectRef.h"

#include "core/FileSystem.h"
#include "core/Logger.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kEdaxObjectRefLog = "edax\\transport";

// References nest through the records they create; hostile data must not
// nest them deep enough to exhaust the stack.
constexpr int kMaxReferenceDepth = 64;

// Counts the LoadReferenced calls in progress; DepthGuard keeps it balanced even when a transfer
// throws.
int s_nReadDepth = 0;
// Files being read through references, outermost first (main thread only).
std::vector<std::string> s_activeFiles;
// Records being written through references, so a pointer cycle ends.
std::vector<const EdaxStruct*> s_activeWrites;

// A path in one spelling: '/' separators, no "." or "..", lower case (the
// data folders are matched without regard to case).
std::string PathKey(const StringA& sPath)
{
    std::string s(sPath.c_str());
    // Separators are changed first, because where '\' is an ordinary character lexically_normal
    // would miss the ".." parts: "Data\X\..\A.xml" becomes "data/a.xml".
    std::replace(s.begin(), s.end(), '\\', '/');
    s = std::filesystem::path(s).lexically_normal().generic_string();
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool IsUnder(const std::string& sKey, const StringA& sFolder)
{
    std::string sRoot = PathKey(sFolder);
    // An empty folder must match nothing, and back() below needs a character to look at.
    if (sRoot.empty())
        return false;
    // The closing '/' ends the match at a folder boundary: "/game/data" accepts "/game/data/a.xml"
    // but not "/game/database/a.xml".
    if (sRoot.back() != '/')
        sRoot += '/';
    return sKey.compare(0, sRoot.size(), sRoot) == 0;
}

// A referenced file must lie in the game-data folder or the user folder.
bool IsInsideDataFolders(const StringA& sResolved)
{
    const std::string sKey = PathKey(sResolved);
    return IsUnder(sKey, GetGameDataPath()) || IsUnder(sKey, GetUserFolderPath());
}

bool AcceptRefPath(const StringA& sRef, const StringA& sResolved)
{
    if (IsInsideDataFolders(sResolved))
        return true;
    Logger::Instance().Log(Logger::Error, kEdaxObjectRefLog, __LINE__,
                           "Reference '%s' lies outside the game-data and user folders; ignored", sRef.c_str());
    return false;
}

class DepthGuard {
public:
    DepthGuard() noexcept { ++s_nReadDepth; }
    ~DepthGuard() { --s_nReadDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

void SaveRefFile(EdaxStruct& record)
{
    const StringA sResolved = CFileSystem::Instance().FindFile(record.m_sRef, true);
    // A name found nowhere is saved below the game-data root.
    if (!AcceptRefPath(record.m_sRef, IsFileSystemAbsolute(sResolved) ? sResolved : MakeGameDataPath(sResolved)))
        return;
    // Reached only once the path is accepted. The transfer can come back to this function for
    // records that have files of their own.
    XmlDocument file(sResolved, true);
    record.TransferXml(file, EDAX_MODE_FILES, 0);
    file.Save();
}

bool LoadRefFile(XmlDocument& referring, EdaxStruct& record, const StringA& sRef)
{
    const StringA sResolved = CFileSystem::Instance().FindFile(sRef, false);
    if (!AcceptRefPath(sRef, sResolved))
        return false;
    // The normalised key makes two spellings of one path count as the same file. If a.xml, read
    // through a reference, leads to b.xml and that leads back to a.xml, the second a.xml is
    // refused.
    std::string sKey = PathKey(sResolved);
    if (std::find(s_activeFiles.begin(), s_activeFiles.end(), sKey) != s_activeFiles.end()) {
        Logger::Instance().Log(Logger::Error, kEdaxObjectRefLog, __LINE__,
                               "Reference '%s' leads back to a file that is being read; ignored", sRef.c_str());
        return false;
    }
    s_activeFiles.push_back(std::move(sKey));
    // Declared after the push, so every exit from here on, an exception included, removes exactly
    // this entry.
    struct Pop {
        ~Pop() { s_activeFiles.pop_back(); }
    } pop;
    XmlDocument file(sResolved, false);
    if (!file.IsOpen())
        return false;
    // The referenced file gets the referring document's settings, so a transfer that looks at them
    // sees the same values in both.
    file.SetTransferMode(referring.GetTransferMode());
    file.SetTransferArg(referring.GetTransferArg());
    record.LoadXml(file);
    return true;
}

} // namespace

void EdaxWriteObjectRef(EdaxArchive& ar, EdaxStruct* pRecord, const StringA& sName)
{
    XmlDocument* pDoc = ar.GetDocument();
    if (!pRecord || !pDoc)
        return;
    // Only records still being written are listed: a record held by two sibling fields is written
    // twice, while A to B to A stops at the second A.
    if (std::find(s_activeWrites.begin(), s_activeWrites.end(), pRecord) != s_activeWrites.end()) {
        Logger::Instance().Log(Logger::Error, kEdaxObjectRefLog, __LINE__,
                               "Record of '%s' refers back to itself; reference not written", sName.c_str());
        return;
    }
    s_activeWrites.push_back(pRecord);
    struct Pop {
        ~Pop() { s_activeWrites.pop_back(); }
    } pop;

    pDoc->BeginChild(sName.c_str());
    pDoc->WriteText("clsid", pRecord->m_sClassId.c_str());
    const EdaxXmlMode eMode = ar.GetXmlMode();
    // Without a file name the fields go in place in any mode. With one, inline mode still puts
    // them in place and leaves the name out, files mode writes the name and saves the separate
    // file, and any other mode leaves just the class id.
    if (pRecord->m_sRef.IsEmpty()) {
        pRecord->TransferXml(*pDoc, eMode, 0);
    } else if (eMode == EDAX_MODE_INLINE) {
        pRecord->TransferXml(*pDoc, EDAX_MODE_INLINE, 0);
    } else if (eMode == EDAX_MODE_FILES) {
        pDoc->WriteText("ref", pRecord->m_sRef.c_str());
        SaveRefFile(*pRecord);
    }
    pDoc->LeaveChild();
}

namespace edaxdetail {

StringA ReferencedClassId(XmlDocument& doc)
{
    if (!doc.EnterChild("clsid"))
        return StringA();
    const StringA sClassId(doc.GetText());
    doc.LeaveChild();
    return sClassId;
}

void ReportSkippedReference(EdaxArchive& ar, const StringA& sName)
{
    XmlDocument* pDoc = ar.GetDocument();
    // Takes the id from the element at the cursor, so the caller must first put the cursor back
    // there, as the skipping list reader does.
    const StringA sClassId = pDoc ? ReferencedClassId(*pDoc) : StringA();
    const StringA sPath = pDoc ? pDoc->GetFullPath() : StringA();
    Logger::Instance().Log(Logger::Error, kEdaxObjectRefLog, __LINE__,
                           "Unknown or unreadable %s '%s' in '%s' skipped; the rest of the list is read",
                           sName.c_str(), sClassId.c_str(), sPath.c_str());
}

EdaxStruct* CreateReferenced(EdaxArchive& ar)
{
    XmlDocument* pDoc = ar.GetDocument();
    if (!pDoc || !pDoc->EnterChild("clsid"))
        throw 0;
    const StringA sClassId(pDoc->GetText());
    // Back to the reference element, where LoadReferenced looks for "ref" or the fields.
    pDoc->LeaveChild();
    EdaxStruct* pRecord = ar.m_pOwner ? ar.m_pOwner->CreateItem(sClassId) : nullptr;
    // The next write stores this as "clsid", which a later read needs to create the record again.
    if (pRecord)
        pRecord->m_sClassId = sClassId;
    return pRecord;
}

bool LoadReferenced(EdaxArchive& ar, EdaxStruct& record)
{
    XmlDocument* pDoc = ar.GetDocument();
    if (!pDoc)
        return false;
    // Tested before this level is counted, so 64 nested calls pass and the 65th is refused.
    if (s_nReadDepth >= kMaxReferenceDepth) {
        Logger::Instance().Log(Logger::Error, kEdaxObjectRefLog, __LINE__,
                               "References nested deeper than %d levels; record '%s' ignored", kMaxReferenceDepth,
                               record.m_sClassId.c_str());
        return false;
    }
    DepthGuard depth;
    if (!pDoc->EnterChild("ref")) {
        record.LoadXml(*pDoc);
        return true;
    }
    const StringA sRef(pDoc->GetText());
    pDoc->LeaveChild();
    // Kept on the record so that a later write in files mode goes to the same file.
    record.m_sRef = sRef;
    return LoadRefFile(*pDoc, record, sRef);
}

void ReportWrongClass(EdaxArchive&, const EdaxStruct& record)
{
    // typeid needs the live object to find its run-time class, so the caller deletes the record
    // only after this call.
    Logger::Instance().Log(Logger::Error, kEdaxObjectRefLog, __LINE__,
                           "Class id '%s' made a record of class %s, which the field cannot hold",
                           record.m_sClassId.c_str(), EdaxTypeName(typeid(record)).c_str());
}

} // namespace edaxdetail
