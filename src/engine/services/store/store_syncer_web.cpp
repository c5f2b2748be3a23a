// The page has no threads: its StoreSyncer keeps no thread and no connection of its own. The store's
// file lives in a folder kept in IndexedDB (page.h); a commit is in the page's memory when it returns,
// and page.cpp copies the folder to IndexedDB between frames, DelayMs after the first unsynced commit
// (or at once when asked urgently: the page hidden, the level over). No other program reaches the
// page's folder, so the file is never lost under the game and there is never news of it.
#include <chrono>
#include <utility>

#include "engine/services/store/store_syncer.h"
#include "engine/web/page.h"

namespace engine {

StoreSyncer::StoreSyncer(std::filesystem::path file) : m_file(std::move(file)) {}

StoreSyncer::~StoreSyncer() {
    web::requestSave(true);
}

void StoreSyncer::request(bool urgent) {
    web::requestSave(urgent);
}

std::string StoreSyncer::waitIdle() {
    // A copy to IndexedDB completes after the call returns; its failure is reported by the page.
    web::requestSave(true);
    return {};
}

std::string StoreSyncer::finish() {
    web::requestSave(true);
    return {};
}

StoreSyncer::News StoreSyncer::takeNews() {
    // A failed copy is the page's to show (the red band, web_main.cpp): it is not news here.
    return {};
}

}  // namespace engine
