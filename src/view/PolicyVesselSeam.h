#pragma once
#include <cstdint>

class CAbstract3DObject;
class CAbstractInteractiveObject;

// What camera policies need of vessels, which live in a higher library. The
// vessel library registers it; without it a target saved on a component is
// bound to its vessel and no vessel counts as a cutter.
class PolicyVesselSeam {
public:
    static constexpr int32_t kNavalTypeCutter = 4;

    virtual ~PolicyVesselSeam() = default;
    // The vessel's first component whose focus flag is set; null when none.
    virtual CAbstract3DObject* GetFocusComponent(CAbstractInteractiveObject& vessel) const = 0;
    // The vessel's naval type; -1 for an object that is no vessel.
    virtual int32_t GetNavalType(const CAbstractInteractiveObject& vessel) const = 0;

    static PolicyVesselSeam* Current();
    static void Register(PolicyVesselSeam* pSeam);
    static void Unregister(PolicyVesselSeam* pSeam);
};

// The object's naval type through the seam; -1 without one or for non-vessels.
int32_t GetPolicyNavalType(const CAbstract3DObject* pObject);
// Whether the object is a vessel (by its type id; no seam needed).
bool IsPolicyVessel(const CAbstract3DObject* pObject);
