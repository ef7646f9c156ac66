// Opening device nodes without side effects the user did not ask for: a rewinding tape node is
// never opened (closing it would rewind the tape), whatever its name or the links leading to it.
#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace DeviceAccess::Linux {

// Whether a node is one of st's rewinding nodes: a character device of st's major whose minor
// lacks the no-rewind bit. Decided by the node itself, so a /dev/tape/by-id link or a renamed
// node is judged by what it points at.
bool IsRewindingTape(const struct stat& node);
// Whether a node is a character device of st (rewinding or not).
bool IsTape(const struct stat& node);

// Opens `path` read-only and non-blocking for SG_IO; refuses a rewinding tape node before the
// driver ever sees an open (ErrorAccessDenied). Returns the descriptor, or -1 with
// `systemError` set.
int OpenNode(const std::string& path, uint32_t& systemError);

// Closes the descriptor on every path out of a scope.
class CNodeFd {
public:
    explicit CNodeFd(int fd) : m_nFd(fd) {}
    ~CNodeFd();
    CNodeFd(const CNodeFd&) = delete;
    CNodeFd& operator=(const CNodeFd&) = delete;
    int Get() const { return m_nFd; }

private:
    int m_nFd;
};

} // namespace DeviceAccess::Linux
