/*
 * Holds the favourite servers in memory between the profile's file and the network screens. Adding
 * changes only the list, so a new entry reaches the file at the next save.
 */
#include "menu/Favorites.h"

#include "config/RecordFile.h"
#include "core/XmlDocument.h"
#include "edax/EdaxTransport.h"
#include "edax/RecordField.h"
#include "platform/os/PathResolver.h"

namespace Gui {

void Favorites::FavRec::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, name, "name");
    RecordField(ar, addr, "addr");
}

void Favorites::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, favorite, "favorite");
}

void Favorites::load(const StringA& sFolder)
{
    // Cleared before the file is looked for, so a missing file does not leave another folder's
    // entries behind.
    favorite.Clear();
    // The two parts are joined as they are, so the folder must end with its separator.
    const StringA sPath = sFolder + kFileName;
    if (!os::PathExists(sPath.View()))
        return;
    XmlDocument doc(sPath, false);
    if (doc.IsOpen())
        LoadXml(doc);
}

bool Favorites::save(const StringA& sFolder)
{
    return SaveRecordFile(*this, sFolder, kFileName);
}

Favorites::FavRec* Favorites::add(const StringA& sText)
{
    StringA sAddr = sText;
    sAddr.TrimRight(" \t\n");
    uint32_t nLead = 0;
    while (nLead < sAddr.GetLength() && (sAddr[nLead] == ' ' || sAddr[nLead] == '\t' || sAddr[nLead] == '\n'))
        ++nLead;
    // A text of blanks alone is empty by now and is refused below.
    sAddr = sAddr.Substr(nLead);
    if (sAddr.IsEmpty())
        return nullptr;
    for (const FavRec& rec : favorite)
        if (rec.addr.GetLength() == sAddr.GetLength() && rec.addr == sAddr)
            return nullptr;
    FavRec rec;
    rec.addr = sAddr;
    return &favorite.AddTail(std::move(rec))->value;
}

} // namespace Gui
