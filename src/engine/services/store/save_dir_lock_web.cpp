// In the page the save folder is the page's own, in its memory (kept in IndexedDB): no other program
// reaches it, and flock only pretends there. One copy of the game per player is the page's rule
// instead: a second tab of the same site is refused before the game starts (a Web Lock, index.html).
// So nothing is taken here and no lock file is left in the player's IndexedDB.
#include <utility>

#include "engine/services/store/save_dir.h"

namespace engine {

SaveDirLock::~SaveDirLock() = default;

SaveDirLock::SaveDirLock(SaveDirLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

SaveDirLock& SaveDirLock::operator=(SaveDirLock&& other) noexcept {
    m_fd = std::exchange(other.m_fd, -1);
    return *this;
}

std::string SaveDirLock::take(const std::filesystem::path&) {
    return {};
}

}  // namespace engine
