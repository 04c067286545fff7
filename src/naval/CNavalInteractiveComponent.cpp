/*
 * Adds the land locators to the component's transferred fields.
 */
#include "naval/CNavalInteractiveComponent.h"

#include "edax/RecordField.h"

void CNavalInteractiveComponent::Transfer(EdaxArchive& ar)
{
    CNavalComponent::Transfer(ar);
    RecordField(ar, m_landLocators, "land_locator");
}
