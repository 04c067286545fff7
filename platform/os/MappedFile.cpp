/*
 * Maps a whole file read-only into memory and releases the mapping on Close. Opening drops any
 * earlier mapping first, so pointers taken from Data end there, and a failed Open leaves the
 * object empty.
 */
#include "platform/os/MappedFile.h"

#include "platform/os/PathResolver.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

MappedFile::Result MappedFile::Open(std::string_view enginePath)
{
    Close();
    const std::string host = ResolvePath(enginePath);
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? Result::NotFound : Result::Unreadable;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? Result::NotFound : Result::Unreadable;
    }
    Result result = Result::Opened;
    // mmap refuses a length of zero, so an empty file counts as opened with null data and size 0.
    if (st.st_size > 0) {
        void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            result = Result::Unreadable;
        } else {
            m_pData = static_cast<const uint8_t*>(p);
            m_nSize = size_t(st.st_size);
            m_bMapped = true;
        }
    }
    ::close(fd);  // the mapping keeps the file's pages
    return result;
}

void MappedFile::Close()
{
    // Only a real mapping is released, which makes repeated calls harmless.
    if (m_bMapped)
        ::munmap(const_cast<uint8_t*>(m_pData), m_nSize);
    m_pData = nullptr;
    m_nSize = 0;
    m_bMapped = false;
}

} // namespace os
