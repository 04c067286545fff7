#pragma once
#include "config/InputBlock.h"
#include "core/StringA.h"

#include <vector>

// The player's binding blocks as missions see them: the names of the blocks
// read from the bindings file (in load order, repeated after a reload), the
// blocks of the current input settings by name, and their registration with
// the input manager. The default goes to InputSystem and finds blocks
// through the finder the input settings register.
class IMissionInput {
public:
    virtual const std::vector<StringA>& GetLoadedBlockNames() = 0;
    virtual INPUT_BLOCK* FindBlock(const StringA& sName) = 0;
    // Registers the block unless it is registered already.
    virtual void AddBlock(INPUT_BLOCK* pBlock) = 0;
    // Removes its first registration, if any.
    virtual void RemoveBlock(INPUT_BLOCK* pBlock) = 0;

protected:
    ~IMissionInput() = default;
};

using InputBlockFinder = INPUT_BLOCK* (*)(const StringA& sName);
// The input settings' block lookup; null when none is loaded.
void SetInputBlockFinder(InputBlockFinder pfnFinder) noexcept;

// Null restores the default.
void SetMissionInput(IMissionInput* pInput) noexcept;
IMissionInput& GetMissionInput() noexcept;

// Registers every loaded block in order (skipping registered ones), or
// removes each; the mission switch and an input-settings reload use them.
void AttachMissionInputBlocks();
void DetachMissionInputBlocks();
