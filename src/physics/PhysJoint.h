#pragma once
#include "core/StringA.h"
#include "edax/EdaxStruct.h"
#include "physics/PhysContactInfo.h"

#include <sigc++/sigc++.h>

class CD6Joint;
class CPhysActor;

namespace PVQ {
struct Joint;
}

namespace rigid {
class Joint;
}

// The wrapper a joint carries in its user data. A broken joint has no
// library joint any more: the pointer is cleared before the break signal,
// and nothing touches the missing joint afterwards.
class CPhysJoint : public EdaxStruct, public sigc::trackable {
public:
    CPhysJoint() = default;
    // Adopts a joint made elsewhere; its user data points back here.
    explicit CPhysJoint(rigid::Joint* pJoint);
    ~CPhysJoint() override;
    CPhysJoint(const CPhysJoint&) = delete;
    CPhysJoint& operator=(const CPhysJoint&) = delete;

    // Names the joint after the description's second body.
    virtual void Create(const PVQ::Joint& desc, CPhysActor* pFirst, CPhysActor* pSecond);
    virtual void SaveToDesc(PVQ::Joint& desc) const { (void)desc; }
    virtual CD6Joint* AsD6Joint() { return nullptr; }

    rigid::Joint* GetSDKJoint() const { return m_pJoint; }
    void Attach(rigid::Joint* pJoint);
    // Releases the library joint from its scene.
    void Release();
    // The wrappers of the joint's two actors; null for a world side, an
    // unregistered actor or a broken joint.
    void GetJointActors(CPhysActor*& pFirst, CPhysActor*& pSecond) const;
    StringA GetEditorCaption() const override;

    rigid::Joint* m_pJoint = nullptr;
    StringA m_sName;
    sigc::signal<void(const PhysJointBreakInfo&)> m_sigBreak;
};
