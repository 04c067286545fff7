#pragma once
#include <sigc++/trackable.h>

// The base of every trigger a mission script creates. The scene root owns
// its triggers (TriggerList): it deletes a released one at its next update
// and calls update on the others once per frame. Trackable, so connections
// made to a trigger's members end with it.
class ITrigger : public sigc::trackable {
public:
    // The current scene's game time in seconds (-1 while no root is bound).
    static float GetGameTime() noexcept;

    ITrigger() = default;
    virtual ~ITrigger();
    ITrigger(const ITrigger&) = delete;
    ITrigger& operator=(const ITrigger&) = delete;

    // Once per frame, from the owner.
    virtual void update() {}

    // The script is done with the trigger; the owner deletes it at its next
    // update, before any trigger is updated, so it never fires again.
    void release() noexcept { m_bReleased = true; }
    bool IsReleased() const noexcept { return m_bReleased; }

private:
    bool m_bReleased = false;
};
