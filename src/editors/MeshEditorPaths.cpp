/*
 * Turns chosen file paths into the names texture slots store, and stored names back into paths to
 * load. Both directions branch on whether the mesh lies in the game data: inside, names hang off
 * the root that GameDataRootOf yields; outside, off the "TEXTURES" folder beside the mesh folder.
 * Comparisons fold case and separators, but the strings returned keep their own spelling.
 */
#include "editors/MeshEditorPaths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace meshpaths {
namespace {

// The cast to unsigned char is needed because tolower is undefined for negative char values.
char Folded(char c) { return c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

size_t FindNoCase(const std::string& text, const std::string& part)
{
    if (part.size() > text.size())
        return std::string::npos;
    for (size_t i = 0; i + part.size() <= text.size(); ++i)
        if (std::equal(part.begin(), part.end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                       [](char a, char b) { return Folded(a) == Folded(b); }))
            return i;
    return std::string::npos;
}

// The folder a mesh folder lies in, with its separator: textures of a mesh
// outside the game data lie in its "TEXTURES" sibling.
std::string ParentOf(const std::string& meshFolder)
{
    std::string folder = meshFolder;
    // Trailing separators go first, or "a/b/" would yield itself instead of "a/".
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    const size_t at = LastSeparator(folder);
    return at == std::string::npos ? std::string() : folder.substr(0, at + 1);
}

bool IsAbsolute(const std::string& path) { return !path.empty() && (path[0] == '/' || path[0] == '\\'); }

} // namespace

std::string WithSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string WithBackslashes(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string FileNameOf(const std::string& path)
{
    const size_t at = LastSeparator(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string BaseNameOf(const std::string& path)
{
    std::string name = FileNameOf(path);
    // Searched in the file name alone, so a dot in a folder does not count; only the last
    // extension goes.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string FolderOf(const std::string& path)
{
    const size_t at = LastSeparator(path);
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    // The length test must come first: std::equal reads as many characters from the text as the
    // prefix has.
    return prefix.size() <= text.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) { return Folded(a) == Folded(b); });
}

bool ContainsNoCase(const std::string& text, const std::string& part) { return FindNoCase(text, part) != std::string::npos; }

std::string GameDataRootOf(const std::string& folder)
{
    // Our game-data folder is spelt in lower case: found whatever the case.
    const size_t at = FindNoCase(folder, "GAMEDATA");
    if (at == std::string::npos)
        return folder + "GAMEDATA/";
    // 8 is the length of "GAMEDATA": "D:/game/GameData/MESHES/" gives "D:/game/GameData/".
    return folder.substr(0, at + 8) + "/";
}

std::string TextureNameFor(const std::string& path, bool bMeshInGameData, const std::string& root,
                           const std::string& meshFolder)
{
    if (bMeshInGameData) {
        // The root ends in a separator, and one character less is cut to keep it:
        // "D:/game/GAMEDATA/TEXTURES/a.dds" is stored as "/TEXTURES/a.dds".
        if (!root.empty() && StartsWithNoCase(path, root))
            return path.substr(root.size() - 1);
        return path;
    }
    const std::string textures = ParentOf(meshFolder) + "TEXTURES/";
    // "TEXTURES/" alone is 9 characters, so a longer string means the mesh folder has a parent.
    if (textures.size() > 9 && StartsWithNoCase(path, textures))
        return path.substr(textures.size());
    return path;
}

std::string TexturePathFor(const std::string& name, bool bMeshInGameData, const std::string& root,
                           const std::string& meshFolder)
{
    // With an error code, a failed file check counts as not existing instead of throwing.
    std::error_code error;
    if (name.empty() || ContainsNoCase(name, "GAMEDATA") || (IsAbsolute(name) && std::filesystem::exists(name, error)))
        return name;
    // The root already ends in a separator, so the name's leading one is dropped.
    if (bMeshInGameData)
        return root + (IsAbsolute(name) ? name.substr(1) : name);
    if (IsAbsolute(name))
        return name;
    return ParentOf(meshFolder) + "TEXTURES/" + name;
}

} // namespace meshpaths
