#pragma once
#include "core/List.h"
#include "naval/CNavalComponent.h"

// A component hung on one of the vessel's hull parts (screws, rudders,
// sockets, cabins, doors...). It does not burn.
class CNavalInteractiveComponent : public CNavalComponent {
public:
    using CNavalComponent::CNavalComponent;

    void Transfer(EdaxArchive& ar) override;
    bool IsFormal() const override { return false; }

    const LIST<StringA>& GetLandLocators() const noexcept { return m_landLocators; }

protected:
    LIST<StringA> m_landLocators;
};
