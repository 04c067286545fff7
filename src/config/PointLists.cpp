/*
 * Reads a point-list file into owned Path and Area objects and turns them into two maps from name
 * to points. Load opens the document and fills a temporary PointLists, for which CreateItem
 * supplies the class matching a class id. ToDictionaries then copies the points, so the result
 * outlives the lists.
 */
#include "config/PointLists.h"

#include "core/XmlDocument.h"
#include "edax/EdaxObjectRef.h"
#include "edax/RecordField.h"

namespace {

constexpr const char* kMissionsFolder = "/GAMEDATA/MISSIONS/";

} // namespace

void PointLists::PointList::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, name, "name");
    RecordField(ar, point, "point");
}

PointLists::~PointLists()
{
    // The list holds plain pointers, so the objects are deleted here before it is cleared.
    for (PointList* pList : point_list)
        delete pList;
    point_list.Clear();
}

void PointLists::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, point_list, "point_list");
}

EdaxStruct* PointLists::CreateItem(const StringA& sClassId)
{
    if (sClassId == "path")
        return new Path;
    if (sClassId == "area")
        return new Area;
    return nullptr;
}

std::pair<PointLists::Dictionary, PointLists::Dictionary> PointLists::ToDictionaries() const
{
    std::pair<Dictionary, Dictionary> result;
    for (const PointList* pList : point_list) {
        // A reference that failed to read leaves an empty slot behind.
        if (!pList)
            continue;
        // The object's class decides the map: an Area goes to the second, anything else to the
        // first.
        Dictionary& target = dynamic_cast<const Area*>(pList) ? result.second : result.first;
        target[pList->name] = std::vector<float2>(pList->point.begin(), pList->point.end());
    }
    return result;
}

std::pair<PointLists::Dictionary, PointLists::Dictionary> PointLists::Load(const StringA& sFileName)
{
    XmlDocument doc(StringA(kMissionsFolder) + sFileName, false);
    PointLists lists;
    if (doc.IsOpen())
        lists.LoadXml(doc);
    return lists.ToDictionaries();
}
