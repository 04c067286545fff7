#pragma once
#include <vector>

class CAbstract3DObject;

namespace Gui {

class GroupsPanel2;

// The groups panel of the in-game screen's third-person HUD; null when the
// framework has no in-game screen or any link down to the panel is missing.
GroupsPanel2* FindGroupsPanel();
// Keeps of the first 16 objects (null ones count) the living friendly
// vessels and hands them to the panel's manager; nothing for none.
void SetObjectsCanGrabFocus(const std::vector<CAbstract3DObject*>& objects);

} // namespace Gui
