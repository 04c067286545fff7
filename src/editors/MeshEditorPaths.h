#pragma once
// The path rules of the mesh editor: folders and names of chosen files, the
// game-data root a mesh folder lies in, and the names texture slots store.
#include <string>

namespace meshpaths {

std::string WithSlashes(std::string path);
std::string WithBackslashes(std::string path);
// The part after the last slash or backslash.
std::string FileNameOf(const std::string& path);
// The file name without its extension.
std::string BaseNameOf(const std::string& path);
// Up to the last slash or backslash, without it ("" when there is none).
std::string FolderOf(const std::string& path);
// Case ignored, '\' and '/' the same.
bool StartsWithNoCase(const std::string& text, const std::string& prefix);
bool ContainsNoCase(const std::string& text, const std::string& part);
// The folder up to its game-data folder, followed by that folder's name and
// "/"; the whole folder followed by "GAMEDATA/" when it has none.
std::string GameDataRootOf(const std::string& folder);

// The name a texture slot stores for a chosen file. A mesh in the game data
// names files under the root from the separator before the rest of the
// path; a mesh outside names files in its sibling "TEXTURES" folder by what
// follows it. Any other path is kept whole.
std::string TextureNameFor(const std::string& path, bool bMeshInGameData, const std::string& root,
                           const std::string& meshFolder);
// The file a stored texture name loads: a name without "GAMEDATA" lies under
// the root; for a mesh outside the game data a relative name lies in the
// sibling "TEXTURES" folder.
std::string TexturePathFor(const std::string& name, bool bMeshInGameData, const std::string& root,
                           const std::string& meshFolder);

} // namespace meshpaths
