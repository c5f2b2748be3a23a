// A lean reader for well-formed JSON text: one pass over the bytes straight into the document, with no
// token buffer and no separate check pass. It gives up on anything it does not plainly accept (bad
// syntax, nesting deeper than the loader's limit, a number too long or too large for a double), and the
// caller then takes the checked path, which describes the problem.
#pragma once

#include <optional>
#include <string_view>

#include "engine/data/files.h"

namespace engine {

/// The document `text` holds, the same as the library's parser makes it (key order, duplicate keys,
/// integer kinds, the doubles); null when the text is not plainly valid JSON within `maxDepth`.
std::optional<Json> readWellFormedJson(std::string_view text, int maxDepth);

}  // namespace engine
