/*
 * Routes missions' access to input blocks through one pointer that is never null: it starts at a
 * built-in object, and SetMissionInput puts that object back when given null. The built-in one
 * takes names from InputSystem and blocks from the registered finder, so without the first the
 * list is empty and without the second each lookup gives null.
 */
#include "app/MissionInput.h"

#include "config/InputSystem.h"

namespace {

InputBlockFinder s_pfnFinder = nullptr;

class InputSystemMissionInput final : public IMissionInput {
public:
    const std::vector<StringA>& GetLoadedBlockNames() override {
        // Static because the caller receives a reference that must outlive this call.
        static const std::vector<StringA> s_none;
        const InputSystem* pInput = InputSystem::Instance();
        return pInput ? pInput->GetLoadedBlockNames() : s_none;
    }
    INPUT_BLOCK* FindBlock(const StringA& sName) override { return s_pfnFinder ? s_pfnFinder(sName) : nullptr; }
    void AddBlock(INPUT_BLOCK* pBlock) override {
        if (InputSystem* pInput = InputSystem::Instance())
            pInput->AddBlock(pBlock);
    }
    void RemoveBlock(INPUT_BLOCK* pBlock) override {
        if (InputSystem* pInput = InputSystem::Instance())
            pInput->RemoveBlock(pBlock);
    }
};

InputSystemMissionInput s_defaultInput;
IMissionInput* s_pInput = &s_defaultInput;

} // namespace

void SetInputBlockFinder(InputBlockFinder pfnFinder) noexcept {
    s_pfnFinder = pfnFinder;
}

void SetMissionInput(IMissionInput* pInput) noexcept {
    s_pInput = pInput ? pInput : &s_defaultInput;
}

IMissionInput& GetMissionInput() noexcept {
    return *s_pInput;
}

void AttachMissionInputBlocks() {
    IMissionInput& input = GetMissionInput();
    // Names without a block are skipped; a repeated name reaches AddBlock again, which must ignore
    // it.
    for (const StringA& sName : input.GetLoadedBlockNames())
        if (INPUT_BLOCK* pBlock = input.FindBlock(sName))
            input.AddBlock(pBlock);
}

void DetachMissionInputBlocks() {
    IMissionInput& input = GetMissionInput();
    for (const StringA& sName : input.GetLoadedBlockNames())
        if (INPUT_BLOCK* pBlock = input.FindBlock(sName))
            input.RemoveBlock(pBlock);
}
