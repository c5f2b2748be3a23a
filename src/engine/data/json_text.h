// Turning the text of a data file or an input script into JSON without trusting it: nesting deeper
// than the loader's limit and numbers no double can hold (1e999) are refused with their line and
// column before the parser sees them, so a damaged file is an error, never a crash.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/data/errors.h"
#include "engine/data/files.h"

namespace engine {

/// Arrays and objects may nest this deep in one file; deeper is an error at the bracket that goes over.
inline constexpr int MaxJsonDepth = 200;

/// Parses `text`; problems go to `errors` under `display` as "LINE:COL". Null when the text was refused.
std::optional<Json> parseJsonText(std::string_view text, const std::string& display, DataErrors& errors);

}  // namespace engine
