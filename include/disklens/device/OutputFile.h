// A file that is written whole or not at all: the text goes to a temporary file beside the
// target, which is renamed over the target only once everything is on disk. Until then the old
// file, if any, stays as it was.
#pragma once

#include <string>

namespace DeviceAccess {

class COutputFile {
public:
    COutputFile() = default;
    // Removes the temporary file of an output that was never committed.
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Makes sure `target` can be written before any work is done for it: refuses a symbolic
    // link at the target (it is never followed), anything that is not a regular file, and an
    // existing file unless `replace`; then creates the temporary file in the target's folder.
    // False with `error` naming the target when it cannot be written.
    bool Open(const std::string& target, bool replace, std::string& error);
    // Writes `text`, flushes it to disk and renames the temporary file over the target.
    bool Commit(const std::string& text, std::string& error);

private:
    void Discard();

    std::string m_strTarget;
    std::string m_strTemporary;
    int m_nFd = -1;
};

} // namespace DeviceAccess
