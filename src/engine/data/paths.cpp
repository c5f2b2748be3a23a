// Path building and lookup shared by the loader, the input scripts and the dump.
#include "engine/data/paths.h"

#include <charconv>

namespace engine {

namespace {

// Turns objects into slash-separated paths and paths back into objects. Going out, objectPath
// climbs the parent chain and asks pathSegment for the name at each step. Coming in, findInScene
// picks a root and hands the rest to findBelow, which goes down one findSegment at a time. Both
// directions count same-named siblings in list order, so a path stays valid only while those names
// and that order do. Nothing is cached, so each call scans the sibling lists again.
const platform::ObjectList& siblingsOf(const platform::SceneObject& o) {
    if (o.parent()) return o.parent()->children();
    return o.isTemplate() ? o.scene().templates() : o.scene().rootObjects();
}

// Splits "Name#3" into ("Name", 3); a name without a valid suffix is taken whole with occurrence 1.
std::pair<std::string_view, int> splitSegment(std::string_view segment) {
    const auto hash = segment.rfind('#');
    if (hash != std::string_view::npos && hash + 1 < segment.size()) {
        int n = 0;
        const char* first = segment.data() + hash + 1;
        const char* last = segment.data() + segment.size();
        auto [ptr, ec] = std::from_chars(first, last, n);
        // The digits must run to the end of the segment and give at least 2: "Arrow#3" splits into
        // ("Arrow", 3), while "Arrow#1", "Arrow#x" and "Arrow#3b" stay whole names. This mirrors
        // pathSegment, which never writes "#1".
        if (ec == std::errc() && ptr == last && n >= 2) return {segment.substr(0, hash), n};
    }
    return {segment, 1};
}

}  // namespace

std::string pathSegment(const platform::SceneObject& object) {
    int seen = 0;
    for (const platform::SceneObject* s : siblingsOf(object)) {
        if (s->name() == object.name()) ++seen;
        // Stops after the object has counted itself, so the first of its name gets 1 and no
        // suffix.
        if (s == &object) break;
    }
    return seen <= 1 ? object.name() : object.name() + "#" + std::to_string(seen);
}

std::string objectPath(const platform::SceneObject& object) {
    std::string path = pathSegment(object);
    for (const platform::SceneObject* p = object.parent(); p; p = p->parent())
        path = pathSegment(*p) + "/" + path;
    return path;
}

platform::SceneObject* findSegment(const platform::ObjectList& siblings, std::string_view segment) {
    // An exact name wins, so objects whose names contain '#' stay reachable.
    for (platform::SceneObject* s : siblings)
        if (s->name() == segment) return s;
    const auto [name, occurrence] = splitSegment(segment);
    int seen = 0;
    // The count rises only on a matching name, because && skips the increment otherwise.
    for (platform::SceneObject* s : siblings)
        if (s->name() == name && ++seen == occurrence) return s;
    return nullptr;
}

platform::SceneObject* findBelow(platform::SceneObject& root, std::string_view path) {
    platform::SceneObject* at = &root;
    while (!path.empty() && at) {
        const auto slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        at = findSegment(at->children(), segment);
        // Without a slash the rest becomes empty and the loop ends. "A/" also ends after A, but
        // "A//B" looks for a child with an empty name.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return at;
}

platform::SceneObject* findInScene(const platform::Scene& scene, std::string_view path) {
    if (path.empty()) return nullptr;
    const auto slash = path.find('/');
    platform::SceneObject* root = findSegment(scene.rootObjects(), path.substr(0, slash));
    if (!root || slash == std::string_view::npos) return root;
    return findBelow(*root, path.substr(slash + 1));
}

}  // namespace engine
