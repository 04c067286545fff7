/*
 * Keeps one shared description per name and maps environments to managers through a static list. A
 * flag calls Find with its environment, then GetSharedData on the result.
 */
#include "springs/CFlagVQManager.h"

#include <utility>
#include <vector>

namespace {

std::vector<std::pair<const IEnvironment*, CFlagVQManager*>>& RegisteredFlagManagers()
{
    static std::vector<std::pair<const IEnvironment*, CFlagVQManager*>> s_managers;
    return s_managers;
}

} // namespace

CFlagVQManager::CFlagVQManager() = default;

CFlagVQManager::~CFlagVQManager()
{
    auto& managers = RegisteredFlagManagers();
    // Removes each registration of this manager, so Find cannot return a pointer to a destroyed
    // object.
    std::erase_if(managers, [this](const auto& entry) { return entry.second == this; });
}

CFlagSharedAnimationData* CFlagVQManager::GetSharedData(const StringA& sName)
{
    std::unique_ptr<CFlagSharedAnimationData>& pEntry = m_entries[std::string(sName.View())];
    // A null pointer marks a name's first request; the entry is filled even if Load fails, so
    // flags must check HasMesh.
    if (!pEntry) {
        pEntry = std::make_unique<CFlagSharedAnimationData>();
        pEntry->Load(sName);
    }
    return pEntry.get();
}

void CFlagVQManager::Register(const IEnvironment* pEnvironment, CFlagVQManager* pManager)
{
    // Dropping the old entry first keeps one manager per environment; a null manager merely
    // unregisters.
    Unregister(pEnvironment);
    if (pEnvironment && pManager)
        RegisteredFlagManagers().emplace_back(pEnvironment, pManager);
}

void CFlagVQManager::Unregister(const IEnvironment* pEnvironment)
{
    std::erase_if(RegisteredFlagManagers(), [pEnvironment](const auto& entry) { return entry.first == pEnvironment; });
}

CFlagVQManager* CFlagVQManager::Find(const IEnvironment* pEnvironment)
{
    if (!pEnvironment)
        return nullptr;
    for (const auto& [pKey, pManager] : RegisteredFlagManagers())
        if (pKey == pEnvironment)
            return pManager;
    return nullptr;
}
