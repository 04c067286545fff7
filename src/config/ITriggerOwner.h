#pragma once

class ITrigger;

// What owns triggers: the scene root. The script module hands each new
// trigger to the current root through this, and the root deletes it.
class ITriggerOwner {
public:
    // Takes ownership. False for null; a trigger already owned stays where it
    // is and the answer is true.
    virtual bool AddTrigger(ITrigger* pTrigger) = 0;

protected:
    ~ITriggerOwner() = default;
};
