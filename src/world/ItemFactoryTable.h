#pragma once
#include "core/StringA.h"

#include <functional>
#include <map>
#include <string>

class EdaxStruct;

// The records an owner's description may name by element class, looked up
// after conversion to lower case. Higher libraries register the kinds they
// build (guns, searchlights, crews) at start-up; an unknown name makes nothing.
class ItemFactoryTable {
public:
    using Creator = std::function<EdaxStruct*(EdaxStruct& owner)>;

    void Register(const StringA& sName, Creator fnCreate);
    void Unregister(const StringA& sName);
    // Null for a name without a kind.
    EdaxStruct* Create(const StringA& sName, EdaxStruct& owner) const;

private:
    static std::string Key(const StringA& sName);

    std::map<std::string, Creator> m_creators;
};
