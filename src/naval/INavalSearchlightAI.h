#pragma once

class CAbstractInteractiveObject;

// What a vessel's searchlights ask of its AI, when the AI has a searchlight
// behaviour (the naval AI implements it beside INavalAI).
class INavalSearchlightAI {
public:
    // A searchlight switched off by hand ends the searchlight behaviour.
    virtual void ClearSearchlightBehaviour() = 0;
    // The target an automatic searchlight aims at: the AI's target while
    // its searchlight-on-target switch is on; null otherwise.
    virtual CAbstractInteractiveObject* GetSearchlightTarget() const = 0;

protected:
    ~INavalSearchlightAI() = default;
};
