#pragma once
#include "core/Saveable.h"
#include "core/StringA.h"

#include <cstdint>
#include <map>

namespace SaveLoadSystem {

// Named values of five kinds that travel through the state tree together.
class KeyedValueStore : public Saveable {
public:
    // Always true; loading adds to what the maps hold.
    bool TransferState(State* pNode) override;
    void Clear();

    std::map<StringA, int32_t> mintMap;
    std::map<StringA, bool> mboolMap;
    std::map<StringA, uint32_t> mDWORDMap;
    std::map<StringA, float> mfloatMap;
    std::map<StringA, StringA> mStringMap;
};

} // namespace SaveLoadSystem
