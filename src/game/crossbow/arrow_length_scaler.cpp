/*
 * Reads and sets the scale of an arrow's shaft, then puts the separate tip and tail back on their
 * pivots so they follow its length.
 */
#include "game/crossbow/arrow_length_scaler.h"

#include "platform/registry.h"

namespace game {

platform::Vector3 ArrowLengthScaler::scale() const {
    return Stick ? Stick->transform().localScale() : platform::Vector3::one();
}

void ArrowLengthScaler::setScale(platform::Vector3 value) {
    // The shaft must be scaled first: the pivots move with it, and reading them earlier would
    // leave tip and tail at the old ends.
    if (Stick) Stick->transform().setLocalScale(value);
    // Tip and tail keep their own size and sit where the stretched shaft ends.
    if (Pointy && PointyPivot) Pointy->transform().setPosition(PointyPivot->transform().position());
    if (Back && BackPivot) Back->transform().setPosition(BackPivot->transform().position());
}

HF_REGISTER_COMPONENT(ArrowLengthScaler, [](auto& t) {
    t.field("Stick", &ArrowLengthScaler::Stick).required();
    t.field("Pointy", &ArrowLengthScaler::Pointy);
    t.field("Back", &ArrowLengthScaler::Back);
    t.field("PointyPivot", &ArrowLengthScaler::PointyPivot);
    t.field("BackPivot", &ArrowLengthScaler::BackPivot);
    t.state("scale", [](const ArrowLengthScaler& s) { return s.scale(); });
});

}  // namespace game
