#include "PrivateDisplay.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The server writes its display number and a line end to the descriptor
// once it accepts connections; empty when it died or stayed silent.
std::string ReadDisplayNumber(int fd) {
    std::string text;
    std::array<char, 32> buffer{};
    pollfd wait{fd, POLLIN, 0};
    while (text.find('\n') == std::string::npos && ::poll(&wait, 1, 10000) > 0) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        text.append(buffer.data(), static_cast<size_t>(n));
    }
    const size_t end = text.find('\n');
    return end == std::string::npos || end == 0 ? std::string() : text.substr(0, end);
}

} // namespace

PrivateDisplay::PrivateDisplay() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    m_pid = ::fork();
    if (m_pid == 0) {
        // The write end stays open across exec; nothing else of ours does.
        const int fd = ::dup(fds[1]);
        const std::string displayFd = std::to_string(fd);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execlp("Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                 "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (m_pid > 0) {
        const std::string number = ReadDisplayNumber(fds[0]);
        if (!number.empty())
            m_name = ":" + number;
    }
    ::close(fds[0]);
}

PrivateDisplay::~PrivateDisplay() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace testsupport
