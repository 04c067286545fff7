#pragma once
#include "physics/PhysContactInfo.h"

#include <sigc++/sigc++.h>

namespace rigid {
class Joint;
}

// The wrapper a joint carries in its user data. A broken joint has no
// library joint any more: the pointer is cleared before the break signal.
class CPhysJoint : public sigc::trackable {
public:
    CPhysJoint() = default;
    virtual ~CPhysJoint();
    CPhysJoint(const CPhysJoint&) = delete;
    CPhysJoint& operator=(const CPhysJoint&) = delete;

    rigid::Joint* GetSDKJoint() const { return m_pJoint; }
    // Takes a joint made elsewhere; its user data points back here.
    void Attach(rigid::Joint* pJoint);
    void Release();

    rigid::Joint* m_pJoint = nullptr;
    sigc::signal<void(const PhysJointBreakInfo&)> m_sigBreak;
};
