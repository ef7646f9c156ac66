// Files written whole or not at all, never through a symbolic link.
#include "disklens/device/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace DeviceAccess {

namespace {

// The folder and the name of a path, split at either separator where the system has two.
std::string FolderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

std::string NameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The permissions a newly created file gets under the process's umask.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

COutputFile::~COutputFile() {
    Discard();
}

void COutputFile::Discard() {
    if (m_nFd >= 0)
        ::close(m_nFd);
    m_nFd = -1;
    if (!m_strTemporary.empty())
        ::unlink(m_strTemporary.c_str());
    m_strTemporary.clear();
}

bool COutputFile::Open(const std::string& target, bool replace, std::string& error) {
    Discard();
    m_strTarget = target;
    if (target.empty() || target.back() == '/') {
        error = target + ": not a file name";
        return false;
    }
    mode_t mode = NewFileMode();
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0) {
        if (S_ISLNK(existing.st_mode)) {
            error = target + ": is a symbolic link; give the file it points to, if that is meant";
            return false;
        }
        if (!S_ISREG(existing.st_mode)) {
            error = target + ": exists and is not a regular file";
            return false;
        }
        if (!replace) {
            error = target + ": already exists (--force replaces it)";
            return false;
        }
        mode = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        error = target + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    std::string pattern = FolderOf(target) + "/." + NameOf(target) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_nFd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_nFd < 0) {
        error = target + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    m_strTemporary = name.data();
    ::fchmod(m_nFd, mode);
    return true;
}

bool COutputFile::Commit(const std::string& text, std::string& error) {
    if (m_nFd < 0) {
        error = m_strTarget + ": cannot be written: not opened";
        return false;
    }
    const char* next = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(m_nFd, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = m_strTarget + ": cannot be written: " + std::strerror(written < 0 ? errno : ENOSPC);
            Discard();
            return false;
        }
        next += written;
        left -= static_cast<size_t>(written);
    }
    // On disk before it takes the target's name, so a crash leaves the old file or the new one.
    if (::fsync(m_nFd) != 0 || ::close(m_nFd) != 0) {
        m_nFd = -1;
        error = m_strTarget + ": cannot be written: " + std::strerror(errno);
        Discard();
        return false;
    }
    m_nFd = -1;
    // rename(2) where there is one; on Windows it also replaces an existing target, which the C
    // library's rename does not.
    std::error_code renamed;
    std::filesystem::rename(m_strTemporary, m_strTarget, renamed);
    if (renamed) {
        error = m_strTarget + ": cannot be written: " + renamed.message();
        Discard();
        return false;
    }
    m_strTemporary.clear();
    return true;
}

} // namespace DeviceAccess
