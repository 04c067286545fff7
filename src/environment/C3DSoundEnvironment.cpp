#include "environment/C3DSoundEnvironment.h"

void C3DSoundEnvironment::Transfer(EdaxArchive& ar)
{
    // The file's "volume" is the level to fade up to, never the level of the
    // moment.
    m_lVolume = m_lConfigured;
    C3DSound::Transfer(ar);
    m_lConfigured = m_lVolume;
}
