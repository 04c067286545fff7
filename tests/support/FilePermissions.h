#pragma once
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

// Lets a test that runs as root meet file permissions as a player does: the
// capabilities that override them leave the calling thread's effective set
// for the life of the object (they stay permitted, so they come back).
class ScopedFilePermissions {
public:
    ScopedFilePermissions() {
        if (::geteuid() != 0) {
            m_bActive = true;
            return;
        }
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_bActive = ::syscall(SYS_capset, &header, reduced) == 0;
        m_bRestore = m_bActive;
    }
    ~ScopedFilePermissions() {
        if (!m_bRestore)
            return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        ::syscall(SYS_capset, &header, m_saved);
    }
    ScopedFilePermissions(const ScopedFilePermissions&) = delete;
    ScopedFilePermissions& operator=(const ScopedFilePermissions&) = delete;

    // False when permissions cannot be made to apply here.
    bool Active() const { return m_bActive; }

private:
    __user_cap_data_struct m_saved[2] = {};
    bool m_bActive = false;
    bool m_bRestore = false;
};

} // namespace testsupport
