/*
 * Hands out message numbers from one mutex-guarded map, created on first use, so threads may
 * register names concurrently.
 */
#include "platform/dialogs/WindowMessages.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace dialogs {
namespace {

constexpr unsigned kFirstMessage = 0xC000;

struct Registry {
    std::mutex lock;
    std::unordered_map<std::string, unsigned> numbers;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

unsigned RegisterWindowMessage(std::string_view name) {
    if (name.empty())
        return 0;
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    const auto [it, added] = registry.numbers.try_emplace(std::string(name), 0u);
    // The size already includes the new entry, so the first name gets 0xC000 and the second
    // 0xC001. Entries are never erased, so sizes do not repeat.
    if (added)
        it->second = kFirstMessage + static_cast<unsigned>(registry.numbers.size() - 1);
    return it->second;
}

} // namespace dialogs
