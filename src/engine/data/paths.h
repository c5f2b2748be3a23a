// Object paths as design data and the state dump write them: names from the root joined with "/", a
// sibling whose name was already used getting "#2", "#3", ... in child order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"

namespace engine {

/// The path of an object from its root (a template's root is named by the template).
std::string objectPath(const platform::SceneObject& object);
/// The name an object goes by among its siblings ("Arrow", "Arrow#2", ...).
std::string pathSegment(const platform::SceneObject& object);
/// The child of `parent` (or, with no parent, the root among `roots`) named by one path segment.
platform::SceneObject* findSegment(const platform::ObjectList& siblings, std::string_view segment);
/// An object by path below `root` ("" is `root` itself); null when missing.
platform::SceneObject* findBelow(platform::SceneObject& root, std::string_view path);
/// An object by path from the scene roots (live objects only); null when missing.
platform::SceneObject* findInScene(const platform::Scene& scene, std::string_view path);

}  // namespace engine
