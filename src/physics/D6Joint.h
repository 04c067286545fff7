#pragma once
#include "physics/PhysJoint.h"

// A six-degree joint built from a joint description: motions from its bit
// pairs, limits, both frames and the breaking strength.
class CD6Joint : public CPhysJoint {
public:
    // Bit pairs (limited, locked) of the six degrees of freedom: swing 1,
    // swing 2, twist, x, y, z.
    static constexpr int kLimitedBits[6] = {0x1, 0x4, 0x10, 0x40, 0x100, 0x400};
    static constexpr int kLockedBits[6] = {0x2, 0x8, 0x20, 0x80, 0x200, 0x800};
    static constexpr int kCollideBit = 0x1000;
    static constexpr int kBreakableBit = 0x2000;
    // Turns offered by the editor, in radians.
    static constexpr float kEditorTurn = 0.0872664f;

    void Create(const PVQ::Joint& desc, CPhysActor* pFirst, CPhysActor* pSecond) override;
    void SaveToDesc(PVQ::Joint& desc) const override;
    CD6Joint* AsD6Joint() override { return this; }
    // Property editor only: motions, the three axis turns and the limits.
    void Transfer(EdaxArchive& ar) override;
};
