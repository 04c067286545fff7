// Reads arbitrary land file records; the seed is a record with every field
// made here (see FuzzSeedPatch.h).
#include "scene/LANDFILERECORD.h"

#include "FuzzSeedPatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint8_t> s_seed = [] {
        LANDFILERECORD::SetGridSide(2);
        LANDFILERECORD record;
        for (ARRAY<uint32_t>& a : record.m_aArrays)
            a.Add(3u);
        record.m_aRecords.AddNew();
        record.m_aList.Add(4u);
        ARRAY<float>& grid = *record.m_aGrids.AddNew();
        for (int i = 0; i < 4; ++i)
            grid.Add(float(i));
        std::vector<uint8_t> bytes;
        record.Write(bytes);
        bytes.insert(bytes.end(), bytes.begin(), bytes.end());   // two records back to back
        return bytes;
    }();
    const std::vector<uint8_t> input = PatchedFuzzInput(data, size, s_seed);
    size_t at = 0;
    for (int i = 0; i < 4 && at < input.size(); ++i) {
        LANDFILERECORD record;
        size_t nUsed = 0;
        if (!record.Read(input.data() + at, input.size() - at, nUsed))
            break;
        at += nUsed;
        std::vector<uint8_t> again;
        record.Write(again);
    }
    return 0;
}
