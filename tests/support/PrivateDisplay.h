#pragma once
#include <string>

#include <sys/types.h>

namespace testsupport {

// An X server of its own (Xvfb on the first free display number), for a
// program that must keep the input focus: tests running side by side share
// one display, and a window another test opens takes the focus, which the
// game answers by going silent. The server ends with the object.
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":N", or empty when no server could be started.
    const std::string& name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

} // namespace testsupport
