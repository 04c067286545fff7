// Reads arbitrary bytes as the surf's ".fft" cache: an accepted file holds
// exactly the header and W x H records and writes back the same bytes.
#include "environment/LandSurfState.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t w = 0, h = 0;
    std::vector<LandSurfHarmonics> grid;
    if (!LandSurfState::DecodeCache(data, size, w, h, grid))
        return 0;
    if (grid.size() != size_t(w) * h || size != LandSurfState::kHeaderBytes + grid.size() * 48)
        std::abort();
    const std::vector<uint8_t> written = LandSurfState::EncodeCache(w, h, grid);
    if (written.size() != size || !std::equal(written.begin(), written.end(), data))
        std::abort();
    return 0;
}
