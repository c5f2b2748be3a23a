// Which scroll view a drag belongs to when scroll views are nested (a sideways pager of pages that
// each scroll their own list up and down).
#pragma once

#include "platform/math.h"

namespace platform {
class SceneObject;
class ScrollView;
}  // namespace platform

namespace engine {

/// The scroll view that takes a drag which started on `pressed` and has travelled `travel` pixels:
/// the nearest enabled one, on the object or an ancestor, that scrolls along the drag's main direction
/// (sideways when |x| >= |y|, else up and down); when none does, the nearest enabled one; null when the
/// press was on no scroll view.
platform::ScrollView* dragOwner(platform::SceneObject* pressed, platform::Vector2 travel);

}  // namespace engine
