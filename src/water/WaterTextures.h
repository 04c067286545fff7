#pragma once
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "render/API3DResource.h"

// Texture look-ups of the water records when they load.

// Replaces the name by the full path of its ".dds" file in the game data
// (the name with ".dds" when none exists). Names stay as they are while no
// graphics API exists; an empty name stays empty.
void ResolveWaterTexturePath(StringA& sName);
// The texture of a name through the graphics API's cache with default load
// parameters; empty without a graphics API or for an empty name.
RefPtr<API3DBaseTexture> LoadWaterTexture(const StringA& sName);
