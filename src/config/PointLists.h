#pragma once
#include "core/List.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"

#include <map>
#include <utility>
#include <vector>

// A file of named two-dimensional point lists that mission scripts use as
// routes (paths) and regions (areas). Only scripts read it; no engine code
// interprets the points.
class PointLists : public EdaxStruct {
public:
    class PointList : public EdaxStruct {
    public:
        void Transfer(EdaxArchive& ar) override;

        StringA name;
        LIST<float2> point;
    };
    class Path : public PointList {};
    class Area : public PointList {};

    // A script dictionary of one kind: name to points. A later list of the
    // same kind and name replaces an earlier one.
    using Dictionary = std::map<StringA, std::vector<float2>>;

    PointLists() = default;
    ~PointLists() override;
    PointLists(const PointLists&) = delete;
    PointLists& operator=(const PointLists&) = delete;

    void Transfer(EdaxArchive& ar) override;
    // "path" and "area", compared exactly; null for anything else.
    EdaxStruct* CreateItem(const StringA& sClassId) override;

    // The paths and the areas by name.
    std::pair<Dictionary, Dictionary> ToDictionaries() const;

    // The script reader: the file below the missions folder (name with its
    // extension) as (paths, areas). A missing or unreadable file gives two
    // empty dictionaries.
    static std::pair<Dictionary, Dictionary> Load(const StringA& sFileName);

    // The lists in file order, each a Path or an Area; owned.
    LIST<PointList*> point_list;
};
