#pragma once
#include "core/StringA.h"

#include <cstdint>

namespace SaveLoadSystem {

class State;

// The root interface of every engine object: it copies its run-time state
// into a keyed state tree and back through one TransferState, which reads
// the node's direction to know which way the values go.
class Saveable {
public:
    // False: the object has nothing to store (StoreChild then leaves no node).
    virtual bool TransferState(State* pNode);
    // Destroys the object (deleting form).
    virtual void Release();
    // May replace the key under which the object's node is stored; false
    // leaves the key as given.
    virtual bool GetSaveKey(StringA& sKey) const;
    virtual ~Saveable() = default;
};

// Release that accepts a null object.
void ReleaseObject(Saveable* pObject);

// The process-wide save serial: NextSaveSerial adds one and returns the new
// value (objects that need a stable key keep it); the menu layer sets it back.
uint32_t NextSaveSerial() noexcept;
void ResetSaveSerial() noexcept;

} // namespace SaveLoadSystem
