/*
 * Reads or writes raw bytes through a C file opened in the constructor for one direction only. A
 * failed open leaves m_pFile null, which IsOpen reports.
 */
#include "physics/UserStream.h"

#include <cstring>

UserStream::UserStream(const char* pszPath, bool bLoad) : m_pFile(std::fopen(pszPath, bLoad ? "rb" : "wb")) {}

UserStream::~UserStream()
{
    if (m_pFile)
        std::fclose(m_pFile);
}

void UserStream::readBuffer(void* buffer, uint32_t size) const
{
    const size_t got = m_pFile ? std::fread(buffer, 1, size, m_pFile) : 0;
    // Missing bytes read as zero: if 6 of 10 arrive, the last 4 are cleared.
    if (got < size)
        std::memset(static_cast<char*>(buffer) + got, 0, size - got);
}






rigid::Stream& UserStream::storeBuffer(const void* buffer, uint32_t size)
{
    if (m_pFile && size)
        std::fwrite(buffer, 1, size, m_pFile);
    return *this;
}
