#pragma once

// The framework's share of "_hud", a body added to the module after the
// widget classes: the enumeration "CurAppearance" and the class "Cursor";
// the functions "createGC" to "createPBar", each listing what it makes with
// the framework, and "getGui"; the class "GuiFramework", through which
// scripts switch screens, reach the cursor and clear what they made.
void RegisterGuiFrameworkScript();

// Its pieces, in order.
void RegisterGuiCursorScript();
void RegisterGuiCreationScript();
void RegisterGuiFrameworkClass();
