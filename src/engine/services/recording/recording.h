// Shared by the recording back ends: an event written straight into the running runtime's recorder.
#pragma once

#include <string_view>
#include <utility>

#include "engine/core/event_recorder.h"
#include "engine/scene/runtime.h"

namespace engine {

/// Records an event whose fields `fill(EventWriter&)` writes; dropped when no runtime runs.
template <class Fill>
void recordEventWith(std::string_view kind, Fill&& fill) {
    if (Runtime* runtime = Runtime::current()) runtime->recorder().recordWith(kind, std::forward<Fill>(fill));
}

}  // namespace engine
