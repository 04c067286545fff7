/*
 * Loads the ship types from an XML file into record and looks them up by id. Each load empties the
 * list first, so a file that is missing or does not open leaves no old entries behind.
 */
#include "menu/NavalsDataBase.h"

#include "core/FileSystem.h"
#include "core/XmlDocument.h"
#include "edax/EdaxTransport.h"
#include "edax/RecordField.h"
#include "platform/os/PathResolver.h"

namespace Gui {

void NavalsDataBase::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, record, "record");
}

void NavalsDataBase::loadFromLocale()
{
    loadFromFile(GetLocalePath() + kFileName);
}

void NavalsDataBase::loadFromFile(const StringA& sPath)
{
    record.SetSize(0);
    if (!os::PathExists(sPath.View()))
        return;
    XmlDocument doc(sPath, false);
    if (doc.IsOpen())
        LoadXml(doc);
}

const NavalRecord* NavalsDataBase::findById(const StringA& sId) const
{
    for (uint32_t i = 0; i < record.GetSize(); ++i)
        if (record[i].id.CompareNoCase(sId.c_str()) == 0)
            return &record[i];
    return nullptr;
}

} // namespace Gui
