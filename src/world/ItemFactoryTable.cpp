/*
 * Maps element class names to creator functions, with one lower-case key for registering, removing
 * and creating.
 */
#include "world/ItemFactoryTable.h"

#include <cctype>

std::string ItemFactoryTable::Key(const StringA& sName)
{
    std::string key(sName.c_str());
    // The cast matters: tolower is undefined for the negative values a signed char can hold.
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

void ItemFactoryTable::Register(const StringA& sName, Creator fnCreate)
{
    m_creators[Key(sName)] = std::move(fnCreate);
}

void ItemFactoryTable::Unregister(const StringA& sName)
{
    m_creators.erase(Key(sName));
}

EdaxStruct* ItemFactoryTable::Create(const StringA& sName, EdaxStruct& owner) const
{
    const auto it = m_creators.find(Key(sName));
    return it != m_creators.end() && it->second ? it->second(owner) : nullptr;
}
