#pragma once

class CNavalObject;

namespace Gui {

// The mean health fraction (1 = intact) of the vessel's machine sections;
// -1 for a vessel without any.
float MachineHealth(const CNavalObject& vessel);
// A fuel tank or a machine section of the vessel is on fire.
bool IsVesselBurning(const CNavalObject& vessel);

} // namespace Gui
