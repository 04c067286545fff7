#pragma once

// The GUI part of "_hud": the toolkit's classes for scripts, in the order
// scripts see them registered. Runs with "_hud" as the current scope.
void RegisterGuiBindings();

// Its pieces, in order: "Pivot" and "Rect"; "Widget"; "Container" to "VBox"
// with "BoxPackType"; "WinScrollPolicy", "Window" and "TabContainer";
// "ListContainer", "DropBox", "UpDownBox" and "TableBox"; "PBar".
void RegisterGuiRectBindings();
void RegisterGuiWidgetBindings();
void RegisterGuiContainerBindings();
void RegisterGuiWindowBindings();
void RegisterGuiListContainerBindings();
void RegisterGuiPBarBindings();
// The leaf widgets, registered between them: "Image", "AnimatedImage",
// "Label"; "ButtonState", "Blinking", "Button", "ToggleButton", "Checkbox";
// the scroll bars; "ListData", "ListBox", "ComboBox" (before "Window"); and
// "EditBox" (before "PBar").
void RegisterGuiImageLabelBindings();
void RegisterGuiButtonBindings();
void RegisterGuiScrollBarBindings();
void RegisterGuiListBindings();
void RegisterGuiEditBoxBindings();
