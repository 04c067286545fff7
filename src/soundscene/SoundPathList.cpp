#include "soundscene/SoundPathList.h"

#include "sound/SoundEngine.h"

#include "platform/os/Random.h"

#include <utility>

StringA SoundPathList::Next()
{
    const int count = static_cast<int>(m_paths.GetSize());
    if (count == 0)
        return StringA();
    ++m_nIndex;
    if (m_nIndex >= count)
        m_nIndex = -1;
    if (m_nIndex < 0) {
        m_nIndex = 0;
        Shuffle();
    }
    return m_paths.At(static_cast<uint32_t>(m_nIndex));
}

void SoundPathList::Shuffle()
{
    const uint32_t count = m_paths.GetSize();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t j = static_cast<uint32_t>(os::Random::Next()) % count;
        if (j != i)
            std::swap(m_paths.At(i), m_paths.At(j));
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
