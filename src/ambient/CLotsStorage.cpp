// The registry's record: the interactive-object part, the four template
// storages read as lists of records named by class, and the factory that
// makes them.
#include "ambient/CLots.h"

#include "ambient/CBirdUnit.h"
#include "ambient/CBirdsFacing.h"
#include "ambient/CBirdsSwarm.h"
#include "ambient/CDolphinFacing.h"
#include "ambient/CDolphinUnit.h"
#include "ambient/CDolphinsSwarm.h"
#include "ambient/CFragmentUnit.h"
#include "ambient/CFragmentsSwarm.h"
#include "ambient/CGarbageFacing.h"
#include "ambient/CGarbageSwarm.h"
#include "ambient/CGarbageUnit.h"
#include "ambient/CSwarm.h"
#include "ambient/CSwarmUnit.h"
#include "ambient/CUnitFacing.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/EdaxObjectRef.h"
#include "edax/RecordField.h"

#include <functional>
#include <map>

namespace {

constexpr const char* kLotsStorageLog = "AMBIENT/Lots";

// Facings are scene objects and end through Release; the rest are deleted.
void Discard(EdaxStruct* pRecord)
{
    if (auto* pFacing = dynamic_cast<CUnitFacing*>(pRecord))
        pFacing->Release();
    else
        delete pRecord;
}

// The storage's elements in file order. An element without a class, with a
// class the registry does not make, of a class the storage cannot hold, or
// whose own file cannot be read is logged and left out; the rest are read.
template <class T>
void ReadStorage(EdaxArchive& ar, ARRAY<T*>& storage, const char* pszName)
{
    // With no document, or no element of this name, the storage is left as it was; a missing list
    // is not an error.
    XmlDocument* pDoc = ar.GetDocument();
    if (!pDoc || !pDoc->EnterChild(pszName))
        return;
    do {
        StringA sClass;
        // The class text serves only the log message below. The child is left again so that the
        // cursor is back on the element before the record is created.
        if (pDoc->EnterChild("clsid")) {
            sClass = pDoc->GetText();
            pDoc->LeaveChild();
        }
        EdaxStruct* pMade = nullptr;
        // An exception while making one record is turned into a null result, so a single bad
        // element does not end the reading of the list.
        try {
            pMade = edaxdetail::CreateReferenced(ar);
        } catch (...) {
            pMade = nullptr;
        }
        // Casting null gives null, so one test covers both failures. A CBirdUnit listed among the
        // swarms gives a non-null pMade and a null pRecord: it is logged as the wrong kind and
        // must be discarded, as nothing else holds it.
        T* pRecord = dynamic_cast<T*>(pMade);
        if (!pRecord) {
            Logger::Instance().Log(Logger::Error, kLotsStorageLog, __LINE__, "%s: %s '%s' skipped", pszName,
                                   pMade ? "record of the wrong kind" : "unknown class",
                                   sClass.c_str());
            if (pMade)
                Discard(pMade);
            // In a do-while loop, continue jumps to the condition, so NextSibling still runs and
            // the loop goes on to the next element.
            continue;
        }
        // The record joins the storage only after its contents are loaded, so later code never
        // meets a half-read one there; until then this function owns it.
        if (!edaxdetail::LoadReferenced(ar, *pRecord)) {
            Discard(pRecord);
            continue;
        }
        storage.Add(pRecord);
    } while (pDoc->NextSibling(pszName));
}

template <class T>
void WriteStorage(EdaxArchive& ar, ARRAY<T*>& storage, const char* pszName)
{
    // Elements are written in storage order under the name ReadStorage looks for, which keeps "the
    // later name wins" the same after a reload.
    for (T* pRecord : storage)
        EdaxWriteObjectRef(ar, pRecord, pszName);
}

} // namespace

// Only names are stored. BuildTemplates turns them into records once the storages are read, so the
// order of the lists in the file does not matter for them.
void CLots::SSwarmDesc::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, m_sUnitName, "m_sUnitName");
    RecordField(ar, m_sSwarmName, "m_sSwarmName");
    RecordField(ar, m_sUnitFacingName, "m_sUnitFacingName");
    RecordField(ar, m_dwUnitCount, "m_dwUnitCount");
}

// The caller receives a new object that is not yet in any storage. Swarms and facings are given
// this registry as owner, units and descriptions are not.
EdaxStruct* CLots::CreateItem(const StringA& sClassId)
{
    using Maker = std::function<EdaxStruct*(CLots*)>;
    // The table is built once and outlives any one registry, so the makers take the registry as an
    // argument instead of capturing it. A new kind needs a line here before its class name can be
    // made. The key need not match the C++ name: "CBirdFacing" makes a CBirdsFacing.
    static const std::map<StringA, Maker> kMakers = {
        {"CSwarm", [](CLots* p) -> EdaxStruct* { return new CSwarm(p); }},
        {"CUnitFacing", [](CLots* p) -> EdaxStruct* { return new CUnitFacing(p); }},
        {"SSwarmDesc", [](CLots*) -> EdaxStruct* { return new SSwarmDesc; }},
        {"CGarbageUnit", [](CLots*) -> EdaxStruct* { return new CGarbageUnit; }},
        {"CGarbageSwarm", [](CLots* p) -> EdaxStruct* { return new CGarbageSwarm(p); }},
        {"CGarbageFacing", [](CLots* p) -> EdaxStruct* { return new CGarbageFacing(p); }},
        {"CFragmentUnit", [](CLots*) -> EdaxStruct* { return new CFragmentUnit; }},
        {"CFragmentsSwarm", [](CLots* p) -> EdaxStruct* { return new CFragmentsSwarm(p); }},
        {"CBirdsSwarm", [](CLots* p) -> EdaxStruct* { return new CBirdsSwarm(p); }},
        {"CBirdUnit", [](CLots*) -> EdaxStruct* { return new CBirdUnit; }},
        {"CBirdFacing", [](CLots* p) -> EdaxStruct* { return new CBirdsFacing(p); }},
        {"CDolphinsSwarm", [](CLots* p) -> EdaxStruct* { return new CDolphinsSwarm(p); }},
        {"CDolphinUnit", [](CLots*) -> EdaxStruct* { return new CDolphinUnit; }},
        {"CDolphinFacing", [](CLots* p) -> EdaxStruct* { return new CDolphinFacing(p); }},
    };
    const auto it = kMakers.find(sClassId);
    return it == kMakers.end() ? nullptr : it->second(this);
}

void CLots::Transfer(EdaxArchive& ar)
{
    CAbstractInteractiveObject::Transfer(ar);
    // The storages exist only in document form; any other archive carries just the base part.
    if (!ar.GetDocument())
        return;
    if (ar.IsWriting()) {
        WriteStorage(ar, m_vecSwarmStorage, "m_vecSwarmStorage");
        WriteStorage(ar, m_vecUnitFacing, "m_vecUnitFacing");
        WriteStorage(ar, m_vecUnitStorage, "m_vecUnitStorage");
        WriteStorage(ar, m_vecDescStorage, "m_vecDescStorage");
        return;
    }
    // Reading appends to the storages and does not clear them, which is why LoadXml retires the
    // old contents first. The element names must match those written above.
    ReadStorage(ar, m_vecSwarmStorage, "m_vecSwarmStorage");
    ReadStorage(ar, m_vecUnitFacing, "m_vecUnitFacing");
    ReadStorage(ar, m_vecUnitStorage, "m_vecUnitStorage");
    ReadStorage(ar, m_vecDescStorage, "m_vecDescStorage");
}
