#pragma once
#include <string>

namespace os {

// One running copy per user folder. The first copy holds an exclusive lock
// on a file in the folder and listens on a local socket; a later copy finds
// the lock taken, asks the first (through the socket) to come forward and
// gives up.
class SingleInstance {
public:
    // The folder is a host path; the lock file and the socket's name derive
    // from it, so copies with different user folders do not meet.
    explicit SingleInstance(std::string folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the first copy (it keeps the lock until
    // destroyed). False when another copy holds it: that copy has then been
    // asked to raise its window. A lock file that cannot be made at all does
    // not stop the program: it runs as the first copy (logged by the caller
    // through LastError).
    bool Acquire();
    // Non-blocking: true when another copy has asked since the last call.
    bool TakeRaiseRequest();

    bool IsFirst() const { return m_bFirst; }
    // After a refused Acquire: the running copy's process id, as it wrote it
    // into the lock file; 0 when unknown.
    int RunningPid() const { return m_runningPid; }
    const std::string& LastError() const { return m_sError; }
    const std::string& LockPath() const { return m_sLockPath; }

private:
    bool AskFirstToRaise();
    void Listen();

    std::string m_sLockPath;
    std::string m_sSocketName;
    std::string m_sError;
    int m_lockFd = -1;
    int m_listenFd = -1;
    int m_runningPid = 0;
    bool m_bFirst = false;
};

} // namespace os
