/*
 * Translates a six-degree joint between the saved record, the rigid layer's description and the
 * property editor. Create builds a description from the record and attaches the joint made from
 * it, while SaveToDesc reads the live joint back into the same fields. Transfer edits a copy of
 * the live description and hands it back at the end. All three reach the motions through MotionOf,
 * so its index order has to agree with the bit tables and the editor's field names.
 */
#include "physics/D6Joint.h"

#include "core/Matrix.h"
#include "edax/RecordField.h"
#include "physics/PVQRecords.h"
#include "physics/PhysActor.h"
#include "physics/PhysConvert.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Joint.h"

#include <cfloat>

namespace {

constexpr const char* kD6MotionNames = "Locked:0;Limited:1;Free:2;";
// SaveToDesc treats a strength at or above this as one that never breaks.
constexpr float kUnbreakable = 1e38f;

// The motions of the six degrees in the order of the bit pairs, as the
// layer's description holds them.
rigid::Motion& MotionOf(rigid::JointDesc& d, int i)
{
    // The record counts swing 1, swing 2, twist, x, y, z, while the layer keeps twist first among
    // its angular motions. Index 4, for example, is linear[1], the y motion, with bits 0x100 and
    // 0x200.
    switch (i) {
    case 0: return d.angular[1];
    case 1: return d.angular[2];
    case 2: return d.angular[0];
    default: return d.linear[i - 3];
    }
}

rigid::JointLimitSoft LimitFrom(const PVQ::JointLimit& l) { return {l.limit, l.restitution, l.spring, l.damping}; }

void LimitTo(const rigid::JointLimitSoft& s, PVQ::JointLimit& l)
{
    l.limit = s.value;
    l.restitution = s.restitution;
    l.spring = s.spring;
    l.damping = s.damping;
}

float3 Row(const PVQ::Mat33& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

void SetRow(PVQ::Mat33& m, int r, const float3& v)
{
    m.m[r][0] = v.x;
    m.m[r][1] = v.y;
    m.m[r][2] = v.z;
}

void LimitFields(EdaxArchive& ar, rigid::JointLimitSoft& l, FieldKey value, FieldKey spring, FieldKey damping,
                 FieldKey restitution)
{
    RecordField(ar, l.value, value);
    RecordField(ar, l.spring, spring);
    RecordField(ar, l.damping, damping);
    RecordField(ar, l.restitution, restitution);
}

} // namespace

void CD6Joint::Create(const PVQ::Joint& d, CPhysActor* pFirst, CPhysActor* pSecond)
{
    CPhysJoint::Create(d, pFirst, pSecond);
    rigid::JointDesc desc;
    desc.type = rigid::JointType::D6;
    for (int i = 0; i < 6; ++i) {
        rigid::Motion& motion = MotionOf(desc, i);
        // Limited is tested first and wins if both bits of a pair are set: flags 0x3 make swing 1
        // limited. A pair with neither bit is free.
        if (d.jointFlags & kLimitedBits[i])
            motion = rigid::Motion::Limited;
        else if (d.jointFlags & kLockedBits[i])
            motion = rigid::Motion::Locked;
        else
            motion = rigid::Motion::Free;
    }
    desc.linearLimit = LimitFrom(d.linearLimit);
    desc.swing1Limit = LimitFrom(d.swing1Limit);
    desc.swing2Limit = LimitFrom(d.swing2Limit);
    desc.twistLimitHigh = LimitFrom(d.twistLimit.limitHi);
    desc.twistLimitLow = LimitFrom(d.twistLimit.limitLow);
    const PVQ::JointFrame* frames[2] = {&d.frame1, &d.frame2};
    // The rows of each frame's matrix hold normal, axis and anchor in that order; SaveToDesc
    // writes them back the same way, so both loops must change together.
    for (int side = 0; side < 2; ++side) {
        desc.localNormal[side] = ToNxVec3(Row(frames[side]->matrix, 0));
        desc.localAxis[side] = ToNxVec3(Row(frames[side]->matrix, 1));
        desc.localAnchor[side] = ToNxVec3(Row(frames[side]->matrix, 2));
    }
    // Without the bit the record's strengths are ignored and the description keeps its defaults.
    if (d.jointFlags & kBreakableBit) {
        desc.maxForce = d.breakForce;
        desc.maxTorque = d.breakTorque;
    }
    if (d.jointFlags & kCollideBit)
        desc.jointFlags |= 0x1;
    desc.userData = this;
    Attach(PhysicsAPI::Instance().CreateJoint(desc, pFirst, pSecond));
}

void CD6Joint::SaveToDesc(PVQ::Joint& d) const
{
    if (!m_pJoint)
        return;
    rigid::JointDesc desc = m_pJoint->getDesc();
    // Replaces the strengths in the description with those the joint itself reports, before they
    // are tested below.
    m_pJoint->getBreakable(desc.maxForce, desc.maxTorque);
    PVQ::JointFrame* frames[2] = {&d.frame1, &d.frame2};
    for (int side = 0; side < 2; ++side) {
        SetRow(frames[side]->matrix, 0, FromNxVec3(desc.localNormal[side]));
        SetRow(frames[side]->matrix, 1, FromNxVec3(desc.localAxis[side]));
        SetRow(frames[side]->matrix, 2, FromNxVec3(desc.localAnchor[side]));
    }
    // One strength below the bound is enough, and both are then stored: a force of 500 with an
    // unbreakable torque still sets the bit.
    if (desc.maxForce < kUnbreakable || desc.maxTorque < kUnbreakable) {
        d.jointFlags |= kBreakableBit;
        d.breakForce = desc.maxForce;
        d.breakTorque = desc.maxTorque;
    }
    if (desc.jointFlags & 0x1)
        d.jointFlags |= kCollideBit;
    for (int i = 0; i < 6; ++i) {
        // Clears the degree's old pair first, so a motion already in the record cannot mix with
        // the new one. Free is stored as neither bit.
        d.jointFlags &= ~(kLimitedBits[i] | kLockedBits[i]);
        const rigid::Motion motion = MotionOf(desc, i);
        if (motion == rigid::Motion::Limited)
            d.jointFlags |= kLimitedBits[i];
        else if (motion == rigid::Motion::Locked)
            d.jointFlags |= kLockedBits[i];
    }
    LimitTo(desc.linearLimit, d.linearLimit);
    LimitTo(desc.swing1Limit, d.swing1Limit);
    LimitTo(desc.swing2Limit, d.swing2Limit);
    LimitTo(desc.twistLimitHigh, d.twistLimit.limitHi);
    LimitTo(desc.twistLimitLow, d.twistLimit.limitLow);
}

void CD6Joint::Transfer(EdaxArchive& ar)
{
    if (!ar.IsEditor() || !m_pJoint)
        return;
    rigid::JointDesc desc = m_pJoint->getDesc();
    static constexpr FieldKey kMotionFields[6] = {"swing1Motion", "swing2Motion", "twistMotion",
                                                  "xMotion",      "yMotion",      "zMotion"};
    const StringA sChoices(kD6MotionNames);
    for (int i = 0; i < 6; ++i) {
        // The motion passes through an integer so that a value outside 0 to 2 can be dropped,
        // leaving the degree's current motion.
        uint32_t dwMotion = uint32_t(MotionOf(desc, i));
        RecordField(ar, dwMotion, kMotionFields[i], uint32_t(EDAX_F_ENUM), sChoices);
        if (dwMotion <= 2)
            MotionOf(desc, i) = rigid::Motion(dwMotion);
    }
    // The turns are requests and not stored state: they start at 0 each time, and 0 means no turn.
    // Only the sign counts, so 1 and 90 both turn by 5 degrees.
    float fAxisTurn = 0.0f, fBinormalTurn = 0.0f, fNormalTurn = 0.0f;
    RecordField(ar, fAxisTurn, "axis_rotate");
    RecordField(ar, fBinormalTurn, "axis_binormal_rotate");
    RecordField(ar, fNormalTurn, "normal_rotate");
    LimitFields(ar, desc.swing1Limit, "swing1_limit_value", "swing1_limit_spring", "swing1_limit_damping",
                "swing1_limib_restitution");
    LimitFields(ar, desc.swing2Limit, "swing2_limit_value", "swing2_limit_spring", "swing2_limit_damping",
                "swing2_limit_restitution");
    LimitFields(ar, desc.twistLimitHigh, "twist_limit_high_value", "twist_limit_high_spring",
                "twist_limit_high_damping", "twist_limit_high_restitution");
    LimitFields(ar, desc.twistLimitLow, "twist_limit_low_value", "twist_limit_low_spring", "twist_limit_low_damping",
                "twist_limit_low_restitution");
    LimitFields(ar, desc.linearLimit, "linear_limit_value", "linear_limit_spring", "linear_limit_damping",
                "linear_limit_restitution");
    // The turns, 5 degrees each in the sign of the value: axis, normal, binormal.
    float3 vAxis = FromNxVec3(desc.localAxis[0]);
    float3 vNormal = FromNxVec3(desc.localNormal[0]);
    // The order matters: the axis turns about the old normal, and the normal then turns about the
    // axis as already moved.
    if (fAxisTurn != 0.0f)
        vAxis = Transform(vAxis, MakeAxisRotation(vNormal, Sign(fAxisTurn) * kEditorTurn));
    if (fNormalTurn != 0.0f)
        vNormal = Transform(vNormal, MakeAxisRotation(vAxis, Sign(fNormalTurn) * kEditorTurn));
    if (fBinormalTurn != 0.0f)
        vAxis = Transform(vAxis, MakeAxisRotation(Cross(vAxis, vNormal), Sign(fBinormalTurn) * kEditorTurn));
    // Only the first actor's frame is turned; the second keeps its axis and normal.
    desc.localAxis[0] = ToNxVec3(vAxis);
    desc.localNormal[0] = ToNxVec3(vNormal);
    // Everything above changed a local copy; the joint takes the motions, limits and frame
    // together here.
    m_pJoint->setDesc(desc);
}
