#pragma once
#include "springs/CFlagSharedAnimationData.h"

#include "core/RefClass.h"
#include "core/StringA.h"

#include <map>
#include <memory>
#include <string>

class IEnvironment;

// The flag data of one environment, shared by every flag of a description
// name (exact comparison). An entry is loaded once, on first request, and
// kept whatever the outcome; all entries go with the manager.
class CFlagVQManager : public RefClass<0> {
public:
    CFlagVQManager();
    ~CFlagVQManager() override;

    CFlagSharedAnimationData* GetSharedData(const StringA& sName);
    size_t GetEntryCount() const noexcept { return m_entries.size(); }

    // The manager of an environment: each environment object registers its
    // own while it lives. Main thread only.
    static void Register(const IEnvironment* pEnvironment, CFlagVQManager* pManager);
    static void Unregister(const IEnvironment* pEnvironment);
    static CFlagVQManager* Find(const IEnvironment* pEnvironment);

private:
    std::map<std::string, std::unique_ptr<CFlagSharedAnimationData>> m_entries;
};
