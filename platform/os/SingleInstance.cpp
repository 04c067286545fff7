/*
 * Decides by a file lock which process is the first copy for a folder, and carries a one-byte
 * request from later copies to it over a local socket. Acquire comes first: on success it records
 * the process id and starts listening; when the lock is taken it reads the holder's id and sends
 * the request. The first copy then has to poll TakeRaiseRequest, as nothing else picks requests
 * up.
 */
#include "platform/os/SingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace os {
namespace {

constexpr char kRaiseRequest = 'R';

// An abstract socket name: no file to go stale after a crash, and no limit
// from the length of the folder's path.
sockaddr_un SocketAddress(const std::string& name, socklen_t& length) {
    // The zeroed first byte of sun_path marks the name as abstract. Every byte within the length
    // counts as part of such a name, so the length covers just the bytes used; passing the whole
    // structure's size would name a different socket.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t n = std::min(name.size(), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, name.data(), n);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    return address;
}

// The lock file holds the running copy's process id as text, so that a
// later copy can name it.
void WriteLockHolderPid(int fd) {
    const std::string text = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) < 0)
        return; // the next copy then cannot name this one, nothing worse
}

// Yields 0 when the file is still empty, which can happen if the holder has taken the lock but not
// yet written its id.
int ReadLockHolderPid(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof(text) - 1, 0);
    if (n <= 0)
        return 0;
    const long pid = std::strtol(text, nullptr, 10);
    return pid > 0 && pid <= 0x7FFFFFFF ? static_cast<int>(pid) : 0;
}

std::string ErrorText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

// The slash is added before both names are built, so "/a" and "/a/" lead to the same lock and the
// same socket.
SingleInstance::SingleInstance(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    m_sLockPath = folder + "korvane.lock";
    m_sSocketName = "korvane-" + std::to_string(std::hash<std::string>{}(folder));
}

// Closing the descriptor releases the lock; the file itself stays and is reused by the next copy.
SingleInstance::~SingleInstance() {
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool SingleInstance::Acquire() {
    if (m_bFirst)
        return true;
    // O_CLOEXEC matters here: a program started by this one would otherwise inherit the descriptor
    // and keep the lock held after this process ends.
    m_lockFd = ::open(m_sLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_lockFd < 0) {
        m_sError = ErrorText(("Cannot open the lock file " + m_sLockPath).c_str());
        m_bFirst = true;
        return true;
    }
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        if (!taken) {
            m_sError = ErrorText(("Cannot lock " + m_sLockPath).c_str());
            m_bFirst = true;
            return true;
        }
        m_runningPid = ReadLockHolderPid(m_lockFd);
        ::close(m_lockFd);
        m_lockFd = -1;
        AskFirstToRaise();
        return false;
    }
    m_bFirst = true;
    WriteLockHolderPid(m_lockFd);
    Listen();
    return true;
}

// A failure here leaves the process first but with m_listenFd at -1, so TakeRaiseRequest just
// answers false.
void SingleInstance::Listen() {
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) {
        m_sError = ErrorText("Cannot make the instance socket");
        return;
    }
    socklen_t length = 0;
    const sockaddr_un address = SocketAddress(m_sSocketName, length);
    if (::bind(m_listenFd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(m_listenFd, 4) != 0) {
        m_sError = ErrorText("Cannot listen on the instance socket");
        ::close(m_listenFd);
        m_listenFd = -1;
    }
}

bool SingleInstance::AskFirstToRaise() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_sError = ErrorText("Cannot make the instance socket");
        return false;
    }
    socklen_t length = 0;
    const sockaddr_un address = SocketAddress(m_sSocketName, length);
    // MSG_NOSIGNAL turns a closed peer into an error result instead of a SIGPIPE that would end
    // this process.
    bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                ::send(fd, &kRaiseRequest, 1, MSG_NOSIGNAL) == 1;
    if (!sent)
        m_sError = ErrorText("Cannot reach the running copy");
    ::close(fd);
    return sent;
}

bool SingleInstance::TakeRaiseRequest() {
    if (m_listenFd < 0)
        return false;
    bool asked = false;
    // Empties the whole queue, so several waiting requests give a single true. The listening
    // socket is non-blocking and ends the loop when no connection is left; accepted sockets do not
    // inherit that mode, so recv can wait, up to 200 ms for each.
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            break;
        // The request byte may still be on its way: wait briefly for it.
        timeval timeout{0, 200000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        char request = 0;
        if (::recv(fd, &request, 1, 0) == 1 && request == kRaiseRequest)
            asked = true;
        ::close(fd);
    }
    return asked;
}

} // namespace os
