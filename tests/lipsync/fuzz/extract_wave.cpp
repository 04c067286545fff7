// Arbitrary bytes as the recording handed to the extractor, and the rest of
// the input as the text spoken: a sentence must come back with its words in
// time order inside the recording, or none with a failure status.
#include "platform/lipsync/SentenceExtractor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string s_path = [] {
        char name[] = "/tmp/korvane-extract-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        return std::string(name);
    }();
    const size_t split = size > 0 ? data[0] % (size + 1) : 0;
    FILE* file = std::fopen(s_path.c_str(), "wb");
    if (!file)
        return 0;
    if (split > 1)
        std::fwrite(data + 1, 1, split - 1, file);
    std::fclose(file);
    const std::string text(reinterpret_cast<const char*>(data) + split, size - split);
    lipsync::IExtractor* pExtractor = lipsync::CreateInterface();
    std::string out;
    int32_t status = 0;
    lipsync::ExtractedSentence* p = pExtractor->Extract(s_path, text, out, status);
    if ((p != nullptr) != (status == lipsync::kExtracted))
        std::abort();
    if (p) {
        float last = 0.0f;
        for (const lipsync::Phoneme& ph : p->phonemes) {
            if (!(ph.start >= last - 1e-3f) || ph.number > lipsync::kSilence || !std::isfinite(ph.end))
                std::abort();
            last = ph.start;
        }
    }
    pExtractor->FreeSentence(&p);
    pExtractor->Release();
    return 0;
}
