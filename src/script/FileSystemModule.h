#pragma once

// "_filesystem": the game-data path service as the class "FileSystem" (does a
// data file exist, which entries a folder holds), "getFileSystem" and the
// entry-kind enumeration "fsElementType".
void RegisterFileSystemModule();
