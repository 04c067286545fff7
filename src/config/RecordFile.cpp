/*
 * Turns a record into an XML document in memory and writes that out, reporting the outcome to the
 * caller.
 */
#include "config/RecordFile.h"

#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/EdaxStruct.h"
#include "platform/os/Files.h"

namespace {

constexpr const char* kRecordFileLog = "GAMERELEASE\\RecordFile";

} // namespace

bool SaveRecordFile(EdaxStruct& record, const StringA& sFolder, const char* pszFileName) {
    if (!sFolder.IsEmpty())
        os::CreateFolders(sFolder.View());
    // Folder and name are joined as they stand, so a folder that is not empty must end with its
    // separator.
    XmlDocument doc(sFolder + pszFileName, true);
    record.TransferXml(doc, EDAX_MODE_FILES, 0);
    const bool bSaved = doc.GetDocument() && SaveDocumentToFile(*doc.GetDocument(), doc.GetPath(), XmlDocument::kSaveFormat);
    if (!bSaved)
        Logger::Instance().Log(Logger::Error, kRecordFileLog, __LINE__, "Can't write '%s'", doc.GetPath().c_str());
    return bSaved;
}
