#pragma once
#include "render/API3DResource.h"
#include "water/FrameSequence.h"

struct TextureLoadParams;
class StringA;

// The sea's animated texture series: frames in file-number order and the
// time of one loop.
using TEXTURE_SEQUENCE = FrameSequence<API3DBaseTexture>;

// Stores the period and appends frames 0, 1, 2, ... of a numbered-file
// pattern ("2/Sea_HeightMap.%02d.dds"), each found through the game-data
// search folders, through the graphics API's texture cache with the given
// description, until the first number whose file does not exist. A refused
// pattern, or no graphics API, loads nothing. Returns the frames appended.
uint32_t LoadTextureSequence(TEXTURE_SEQUENCE& seq, float fPeriod, const StringA& sPattern,
                             const TextureLoadParams& params);
