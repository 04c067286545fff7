#pragma once
// The display modes and antialiasing modes the machine offers, as the
// launcher and the options screen list them. Both process-wide lists are
// filled on first use from sources the program registers at start-up (the
// primary display's modes, the graphics adapter's multisample support) and
// kept until the process ends.
#include "core/StringA.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// A mode as the display enumerates it.
struct ScreenMode {
    int width = 0;
    int height = 0;
};

// A size offered for the screen; modeIndex is the mode's place in the
// display's enumeration, which the launcher settings store.
struct VideoMode {
    int width = 0;
    int height = 0;
    uint32_t modeIndex = 0;
};

// What the adapter tells about multisampling: its PCI vendor id and the
// quality levels of a sample count (0: not supported).
struct MultisampleCaps {
    uint32_t vendorId = 0;
    std::function<uint32_t(uint32_t samples)> qualityLevels;
};

namespace DisplayModeLists {

constexpr int kMinWidth = 800;
constexpr int kMinHeight = 600;
constexpr uint32_t kNvidiaVendorId = 0x10DE;

using ModeSource = std::function<std::vector<ScreenMode>()>;
using MultisampleProbe = std::function<MultisampleCaps(bool bDx10)>;

// Modes of at least 800 x 600, sorted by width and height, one per size (the
// first enumerated of equal sizes stays).
std::vector<VideoMode> ListVideoModes(const std::vector<ScreenMode>& modes);
// Antialiasing modes a renderer offers on an adapter, in list order: off,
// 2x, 4x, 6x, then the coverage modes on NVIDIA or the plain 8x and 16x.
std::vector<uint32_t> OfferedAntialiasingModes(bool bDx10, const MultisampleCaps& caps);
// The PCI vendor id a driver's vendor text stands for; 0 when unknown.
uint32_t VendorIdOf(const char* pszVendor) noexcept;

// The program's sources; null leaves a list empty.
void SetModeSource(ModeSource source);
void SetMultisampleProbe(MultisampleProbe probe);

// Fills the mode list unless it holds entries already.
void EnumerateVideoModes();
const std::vector<VideoMode>& VideoModeList();
// Fills the antialiasing list for the renderer unless it holds entries.
void ProbeMultisampleModes(bool bDx10);
// Pairs of antialiasing mode and its label.
const std::vector<std::pair<uint32_t, StringA>>& AntialiasingModeList();

// Whether the launcher offers the Direct3D 10 renderer, as the program
// registers it.
void SetDirect3D10Available(bool bAvailable);
bool IsDirect3D10Available();

// Empties both lists and forgets the sources (tests, the end of the run).
void Reset();

} // namespace DisplayModeLists
