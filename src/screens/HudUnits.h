#pragma once
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"

namespace Gui {

class GenericContainer;
class Image;

// The display's width-to-height ratio times 0.75: 1 on a 4:3 display. The
// HUD panels scale the heights of skin sprites by it so that they keep their
// shape on wider displays. 1 without a graphics device or a back buffer.
float HudAspectScale();

// The natural size of the image's sprite; 0 x 0 without one.
float2 SpriteSize(const Image& image);
// Gives the image the sprite and its natural size.
void SizeToSprite(Image& image, const StringA& sprite);
// A new image of the sprite at its natural size, its height times the
// scale (the aspect scale for the first-person panels).
RefPtr<Image> ScaledSpriteImage(const StringA& sprite, float heightScale);
// A new empty generic container with the size request.
RefPtr<GenericContainer> SizedContainer(float2 size);

} // namespace Gui
