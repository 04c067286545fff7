#pragma once
// The system colours the editor controls paint with.
#include "platform/dialogs/Geometry.h"

namespace editorcolors {
constexpr dialogs::ColorRef kFace = dialogs::Rgb(212, 208, 200);
constexpr dialogs::ColorRef kShadow = dialogs::Rgb(128, 128, 128);
constexpr dialogs::ColorRef kDarkShadow = dialogs::Rgb(64, 64, 64);
constexpr dialogs::ColorRef kHighlight = dialogs::Rgb(255, 255, 255);
constexpr dialogs::ColorRef kWindow = dialogs::Rgb(255, 255, 255);
constexpr dialogs::ColorRef kText = dialogs::Rgb(0, 0, 0);
constexpr dialogs::ColorRef kSelection = dialogs::Rgb(51, 153, 255);
// The face colour darkened by 50 in each channel: frames of compound rows.
constexpr dialogs::ColorRef kFrame = dialogs::Rgb(212 - 50, 208 - 50, 200 - 50);
// The dialogs' font height in pixels.
constexpr float kFontSize = 14.0f;
} // namespace editorcolors
