#pragma once
// The sample meshes the mesh editor is tried and tested on.
#include <string>

// "OBJECTS/editor/sample.vq": two levels ("MAIN" with a named, a second and
// an unnamed subset; "LOW"), a body-and-lid hierarchy, the "Default" pose
// and an "open" animation; "OBJECTS/editor/extra.vq": a level, an animation
// and a "Default" pose over a body and an antenna, to import from; and their
// texture.
bool SaveEditorMeshes(const std::string& folder);
