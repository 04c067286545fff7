#pragma once

// The first-person HUD's share of the scripts' "Hud" object: the zoom,
// message panel, torpedo timer and commands calls and the panels' widget
// getters.
// Added to "_hud" by the program at start-up, after the in-game screen's
// share that defines the class.
void RegisterHud1pScript();
