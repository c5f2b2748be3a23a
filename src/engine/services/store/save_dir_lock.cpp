// The save folder's lock: an exclusive flock on a file of its own (save_dir.h).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "engine/services/store/save_dir.h"

namespace fs = std::filesystem;

namespace engine {

SaveDirLock::~SaveDirLock() {
    // Only closed: an explicit unlock would also drop the lock of a forked copy that shares it.
    if (m_fd >= 0) ::close(m_fd);
}

SaveDirLock::SaveDirLock(SaveDirLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

SaveDirLock& SaveDirLock::operator=(SaveDirLock&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

std::string SaveDirLock::take(const fs::path& dir) {
    const fs::path file = dir / std::string(FileName);
    // A lock of its own, never a descriptor on the store: closing a second descriptor of the database
    // would drop SQLite's own locks on it.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return fmt::format("cannot lock the save folder {}: {}: {}", dir.string(), file.string(),
                           std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return fmt::format(
                "the save folder {} is in use by another copy of the game (it holds {}); "
                "close that copy first",
                dir.string(), file.string());
        return fmt::format("cannot lock the save folder {}: {}: {}", dir.string(), file.string(),
                           std::strerror(err));
    }
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
    return {};
}

}  // namespace engine
