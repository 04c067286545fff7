#pragma once
#include <cstdint>
#include <vector>

class CAbstractInteractiveObject;
class CNavalObject;

// The searchlights a vessel carries on its searchlight sockets and cabins.

// Appends them in component order; the number found.
uint32_t GetSearchlights(const CNavalObject& vessel, std::vector<CAbstractInteractiveObject*>& lights);
// Every one on (unless it is dead) or off, the peers told.
void EnableSearchLights(const CNavalObject& vessel, bool bOn);
// Whether any of them is switched on.
bool IsAnySearchlightOn(const CNavalObject& vessel);
// The vessel died: its lights flicker and go out.
void StartSearchlightsDying(const CNavalObject& vessel);
