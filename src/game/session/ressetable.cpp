/*
 * Captures an object's pose when it awakes and writes it back each time the session manager fires
 * its restart signal, or destroys the object at that point instead. The snapshot is taken before
 * the signal is joined, so a reset finds values to restore. Capture and restore read the same
 * flags to choose between anchored, local and world space, so changing one of those flags calls
 * for a new SetResetValues before the next reset.
 */
#include "game/session/ressetable.h"

#include "game/session/game_manager.h"
#include "platform/registry.h"
#include "platform/ui_rect.h"

namespace game {

void Ressetable::onAwake() {
    SetResetValues();
    // The session manager is created first in the scene, so it is there to listen to.
    if (GameManager* gm = GameManager::Instance.get()) {
        m_call.id = gm->OnManagerRestartEvent.addBinding(
            this, [](platform::Component& c) { static_cast<Ressetable&>(c).ResetObject(); });
    }
}

void Ressetable::onDestroy() {
    leaveRestartSignal();
}

// Clearing the id makes a repeated call harmless: ResetObject leaves the signal before destroying
// the object, and onDestroy calls this as well.
void Ressetable::leaveRestartSignal() {
    if (m_call.id == 0) return;
    if (GameManager* gm = GameManager::Instance.get()) gm->OnManagerRestartEvent.removeListener(m_call.id);
    m_call.id = 0;
}

void Ressetable::SetResetValues() {
    platform::Transform& t = *transform();
    valuesSet = true;
    // Without a rectangle the capture falls back to the local or world position; ResetObject falls
    // back the same way, so the value returns to the space it came from.
    platform::RectTransform* rect = useAnchoredPosition ? getComponent<platform::RectTransform>() : nullptr;
    if (rect) {
        const platform::Vector2 a = rect->anchoredPosition();
        backupPosition = {a.x, a.y, 0.0f};
    } else {
        backupPosition = useLocalPosition ? t.localPosition() : t.position();
    }
    backupRotation = useLocalRotation ? t.localRotation() : t.rotation();
    backupScale = useLocalScale ? t.localScale() : t.lossyScale();
}

void Ressetable::ResetObject() {
    // Before a capture the backup fields hold only their defaults, and restoring those would
    // displace the object.
    if (!useRessetable || !valuesSet) return;
    platform::Transform& t = *transform();
    if (destroyOnReset) {
        // The binding goes first, so the signal keeps no call into an object about to be
        // destroyed. This path returns without firing onReset.
        leaveRestartSignal();
        scene()->destroy(gameObject());
        return;
    }
    if (resetPosition) {
        platform::RectTransform* rect =
            useAnchoredPosition ? getComponent<platform::RectTransform>() : nullptr;
        if (rect)
            rect->setAnchoredPosition({backupPosition.x, backupPosition.y});
        else if (useLocalPosition)
            t.setLocalPosition(backupPosition);
        else
            t.setPosition(backupPosition);
    }
    if (resetRotation) {
        if (useLocalRotation)
            t.setLocalRotation(backupRotation);
        else
            t.setRotation(backupRotation);
    }
    if (resetScale) {
        if (useLocalScale) {
            t.setLocalScale(backupScale);
        } else {
            // A world scale can only be set directly on a root: detach, set, and re-attach in place.
            platform::Transform* parent = t.parent();
            platform::SceneObject* parentObject = parent ? &parent->gameObject() : nullptr;
            // With no parent, local and world scale are the same. Under a parent scaled by 2, a
            // captured world scale of 3 therefore ends up as a local scale of 1.5.
            t.setParent(nullptr, true);
            t.setLocalScale(backupScale);
            t.setParent(parentObject, true);
        }
    }
    // Fires even when none of the three reset flags is set, so the component can serve purely as a
    // trigger.
    onReset.invoke();
}

HF_REGISTER_COMPONENT(Ressetable, [](auto& t) {
    t.field("useRessetable", &Ressetable::useRessetable);
    t.field("destroyOnReset", &Ressetable::destroyOnReset);
    t.field("resetPosition", &Ressetable::resetPosition);
    t.field("useLocalPosition", &Ressetable::useLocalPosition);
    t.field("useAnchoredPosition", &Ressetable::useAnchoredPosition);
    t.field("resetRotation", &Ressetable::resetRotation);
    t.field("useLocalRotation", &Ressetable::useLocalRotation);
    t.field("resetScale", &Ressetable::resetScale);
    t.field("useLocalScale", &Ressetable::useLocalScale);
    t.field("onReset", &Ressetable::onReset);
    t.state("backupPosition", &Ressetable::backupPosition);
    t.state("backupRotation", &Ressetable::backupRotation);
    t.state("backupScale", &Ressetable::backupScale);
    t.state("valuesSet", &Ressetable::valuesSet);
    t.op("SetResetValues", &Ressetable::SetResetValues);
    t.op("ResetObject", &Ressetable::ResetObject);
});

}  // namespace game
