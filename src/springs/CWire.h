#pragma once
#include "springs/CAntenna.h"

// A line stretched between two pinned points along local +z, sagging and
// swaying under its carrier's motion and the up direction.
class CWire : public CAntenna {
public:
    static const char TYPEID[];

    CWire();

    void LoadXml(XmlDocument& doc) override;
    StringA GetEditorCaption() const override;
    bool ApplyForces() override;
};
