#pragma once
#include "core/StringA.h"

#include <cstdint>

// A file time: 100-nanosecond units since 1601-01-01, split in two words.
struct FILETIME {
    uint32_t dwLowDateTime = 0;
    uint32_t dwHighDateTime = 0;

    uint64_t ToUInt64() const noexcept { return uint64_t(dwHighDateTime) << 32 | dwLowDateTime; }
    bool operator==(const FILETIME&) const noexcept = default;
};

// Reads a whole text file. UTF-8 files with a byte-order mark and UTF-16
// files (either byte order) come back as 8-bit engine text without the mark;
// other files come back as they are. The block is zero-terminated and owned
// by the caller (delete[]). Null for a missing, unreadable or empty file.
char* ReadTextFile(const char* pszPath);

// The file's last-write time; all zero when nothing matches.
FILETIME GetFileWriteTime(const char* pszPath);

// Takes the processor count from the affinity mask (widened to every
// processor first), halved on hyper-threaded processors, at least 1. Called
// once at start-up before any worker thread exists.
void DetectProcessorCount();
// The count DetectProcessorCount found; 1 before it ran.
int GetProcessorCount() noexcept;
// Nonzero on an Intel family-15 (or extended-family) processor with the
// hyper-threading feature bit.
int IsHyperThreading();

// UTF-8 text to engine text; characters the code page lacks become '?'.
StringA Utf8ToAnsi(const char* pszText);

// HTML templates: the text between the first marker and the first
// "</SNIPPET>" after it (empty when either is missing), and inserting text
// just before the first marker (nothing happens when it is missing).
StringA GetSnippet(const char* pszMarker, const StringA& sTemplate);
bool InsertAtMarker(StringA& sTemplate, const char* pszMarker, const char* pszText);
