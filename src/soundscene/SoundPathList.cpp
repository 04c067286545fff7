/*
 * Hands out sample paths one by one through a list of indices that is shuffled anew at each wrap,
 * and can preload them all.
 */
#include "soundscene/SoundPathList.h"

#include "sound/SoundEngine.h"

#include "platform/os/Random.h"

#include <numeric>
#include <utility>

const StringA& SoundPathList::Next()
{
    static const StringA sNone;
    const int count = static_cast<int>(m_paths.GetSize());
    if (count == 0)
        return sNone;
    // A changed list size brings back the file order, since old indices could point past the end.
    if (m_order.size() != static_cast<size_t>(count)) {
        m_order.resize(static_cast<size_t>(count));
        std::iota(m_order.begin(), m_order.end(), 0u);
    }
    ++m_nIndex;
    // With 3 paths the calls give positions 0, 1 and 2; the fourth reaches 3, falls to -1, and so
    // shuffles and begins again at 0.
    if (m_nIndex >= count)
        m_nIndex = -1;
    if (m_nIndex < 0) {
        m_nIndex = 0;
        Shuffle();
    }
    return m_paths.At(m_order[static_cast<size_t>(m_nIndex)]);
}

void SoundPathList::Shuffle()
{
    const uint32_t count = static_cast<uint32_t>(m_order.size());
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t j = static_cast<uint32_t>(os::Random::Next()) % count;
        if (j != i)
            std::swap(m_order[i], m_order[j]);
    }
}

void SoundPathList::PreloadAll() const
{
    SoundEngine* pEngine = SoundEngine::Instance();
    if (!pEngine)
        return;
    for (const StringA& sPath : m_paths)
        if (!sPath.IsEmpty())
            pEngine->Preload(sPath);
}
