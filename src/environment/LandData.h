#pragma once
// The land data of a land piece's mesh file: the circle trees over the
// triangles of its ground layers, built once and stored in the file.

#include "scene/XLandData.h"

#include "core/Array.h"
#include "core/StringA.h"

class XLevel;
class XMesh;
class XSubset;

namespace landdata {

// The level the ground is taken from: the first whose upper-cased name holds
// none of "REFLECT", "RACE" and "COLL"; level 0 when every name holds one;
// -1 without levels.
int ChooseGroundLevel(const XMesh& mesh);
// Whether a level of that name only feeds the reflection layer.
bool IsReflectLevelName(const StringA& sName);
// Whether a subset's layer name is one of the ground layers (top, shore,
// mid, bottom).
bool IsGroundLayerName(const StringA& sLayer);

// The triangles of one subset in the mesh's own coordinates. Every whole
// group of three indices makes a face; a face naming a vertex past the
// subset's count is left out, and a subset without position, normal or
// texture coordinates gives none.
void CollectSubsetFaces(const XSubset& subset, ARRAY<LANDFACE>& faces);

// Builds both trees over the chosen level's ground subsets into the mesh's
// land data (the caller stores the file). False, and nothing changed, when
// the level holds no ground triangle.
bool BuildLandData(XMesh& mesh);

} // namespace landdata
