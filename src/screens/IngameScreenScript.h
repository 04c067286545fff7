#pragma once

// The in-game screen's share of "_hud": the classes "Hud" (its message and
// reel calls), "TextMessageStyle", "TextMessage" and "IngameScreen", and the
// functions "createMessage", "createSysMessage", "clearAllMessages" and
// "getHud". Added to the module by the program at start-up.
void RegisterIngameScreenScript();
