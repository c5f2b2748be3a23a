// Pointer routing for the UI. What the pointer is over is the topmost raycast target under it: canvases
// by sorting order (then creation order), inside a canvas depth first in child order, the last one
// drawn being the topmost. That target, or its nearest ancestor with one, names the button or toggle
// pressed and the scroll view dragged. A target in front swallows the pointer for what lies beneath,
// even a button that is not interactable.
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <memory>

#include "engine/scene/scene_internal.h"
#include "engine/ui/drag_routing.h"
#include "platform/input.h"

namespace engine {

using platform::Canvas;
using platform::Rect;
using platform::SceneObject;
using platform::Vector2;

namespace {

// `o` is active in the hierarchy: a component of it is active and enabled when enabled and alive.
bool takesPointer(const SceneObject& o) {
    for (const auto& c : o.components()) {
        if (!c->enabled() || !c->isAlive()) continue;
        if (auto* g = SceneObject::componentAs<platform::Graphic>(*c); g && g->raycastTarget()) return true;
        if (SceneObject::componentAs<platform::Selectable>(*c)) return true;
    }
    return false;
}

template <class T>
T* enabledInParents(SceneObject* o) {
    for (; o; o = o->parent())
        for (T* t : o->getComponents<T>())
            if (t->isActiveAndEnabled()) return t;
    return nullptr;
}

// Walks a canvas in draw order and keeps the last target that contains the point. Measuring never
// changes the tree, so the children are walked in place.
void hitWalk(const SceneObject& o, Vector2 point, Rect clip, bool clipped, SceneObject*& hit) {
    if (const platform::RectTransform* rt = o.getComponent<platform::RectTransform>()) {
        if ((!clipped || clip.contains(point)) && takesPointer(o) && rt->worldRect().contains(point))
            hit = const_cast<SceneObject*>(&o);
        if (const platform::ScrollView* sv = o.getComponent<platform::ScrollView>();
            sv && sv->isActiveAndEnabled()) {
            const Rect view = sv->viewRect();
            clip = clipped ? Rect::Intersection(clip, view) : view;
            clipped = true;
        }
    }
    for (const SceneObject* child : o.children())
        if (child->activeSelf()) hitWalk(*child, point, clip, clipped, hit);
}

// Where the walk stands: the parent's rectangle (empty when the parent has none), the parent's
// rectangle and grid components, and whether the parent's rectangle is up to date.
struct LayoutStep {
    Rect parentRect;
    bool rootCanvas = false;
    const platform::RectTransform* parent = nullptr;
    const platform::GridLayout* parentGrid = nullptr;
    bool parentUpToDate = true;
};

// Lays out `o` (active, as its parent is), then its children in its own rectangle. Laying out moves
// transforms but never changes the tree, so the children are walked in place.
void layoutWalk(const SceneObject& o, const LayoutStep& step) {
    platform::GridLayout* grid = o.getComponent<platform::GridLayout>();
    if (grid && grid->isActiveAndEnabled()) grid->applyLayout();
    LayoutStep next;
    next.parent = o.getComponent<platform::RectTransform>();
    next.parentGrid = grid;
    if (next.parent)
        next.parentRect = next.parent->layOut(step.parentRect, step.rootCanvas, step.parent, step.parentGrid,
                                              step.parentUpToDate, next.parentUpToDate);
    for (const SceneObject* child : o.children())
        if (child->activeSelf()) layoutWalk(*child, next);
}

}  // namespace

UiSystem& UiSystem::of(platform::Scene& scene) {
    auto& slot = uiSlot(scene);
    if (!slot) slot = std::make_unique<UiSystem>();
    return static_cast<UiSystem&>(*slot);
}

void UiSystem::add(Canvas& canvas) {
    for (const auto& c : m_canvases)
        if (c.get() == &canvas) return;
    m_canvases.emplace_back(&canvas);
}

std::vector<Canvas*> UiSystem::canvasesInDrawOrder() {
    std::erase_if(m_canvases, [](const auto& c) { return !c; });
    std::vector<Canvas*> out;
    for (const auto& ref : m_canvases)
        if (Canvas* c = ref.get(); c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    return out;
}

void UiSystem::layout() {
    platform::Scene* scene = platform::Scene::current();
    const std::uint64_t hierarchy = scene ? engine::hierarchyVersion(*scene) : 0;
    const Vector2 screen = platform::Input::screenSize();
    if (!m_layoutDirty && hierarchy == m_laidOutHierarchy && screen == m_laidOutScreen) return;
    m_layoutDirty = false;
    m_laidOutHierarchy = hierarchy;
    m_laidOutScreen = screen;
    for (Canvas* c : canvasesInDrawOrder())
        if (SceneObject* o = c->gameObject(); o && o->activeInHierarchy()) layoutWalk(*o, {{}, true});
}

void UiSystem::markLayoutDirty(const platform::Component& changed) {
    platform::Scene* scene = changed.scene();
    if (!scene) return;
    if (auto& slot = uiSlot(*scene)) static_cast<UiSystem&>(*slot).m_layoutDirty = true;
}

SceneObject* UiSystem::raycast(Vector2 point) {
    SceneObject* hit = nullptr;
    for (Canvas* c : canvasesInDrawOrder())
        if (SceneObject* o = c->gameObject(); o && o->activeInHierarchy()) hitWalk(*o, point, {}, false, hit);
    return hit;
}

Vector2 UiSystem::screenCenterOf(platform::RectTransform& rect) {
    return rect.worldRect().center();
}

void UiSystem::dispatchPointer() {
    layout();
    const Vector2 position{platform::Input::pointerPosition().x, platform::Input::pointerPosition().y};
    m_tookPointer = false;
    if (platform::Input::pointerWentDown()) {
        pointerDown(position);
        m_tookPointer = m_pressOnWidget;
    }
    if (m_pressActive && position != m_lastPosition) pointerMoved(position);
    if (platform::Input::pointerWentUp() && m_pressActive) {
        m_tookPointer = m_tookPointer || m_pressOnWidget;
        pointerUp(position);
    }
}

void UiSystem::pointerDown(Vector2 position) {
    if (m_dragging)
        if (platform::ScrollView* sv = m_dragTarget.get()) sv->endDrag();  // the release was never seen
    SceneObject* hit = raycast(position);
    m_pressActive = true;
    m_overUi = hit != nullptr;
    m_eligibleForClick = true;
    m_dragging = false;
    m_pressed = hit ? enabledInParents<platform::Selectable>(hit) : nullptr;
    m_pressHit = hit;
    m_dragTarget = nullptr;  // chosen once the press travels far enough to show its direction
    m_pressOnWidget =
        (m_pressed && m_pressed->isInteractable()) || (hit && enabledInParents<platform::ScrollView>(hit));
    m_pressPosition = position;
    m_lastPosition = position;
}

void UiSystem::pointerMoved(Vector2 position) {
    m_lastPosition = position;
    if (!m_dragging) {
        const Vector2 travel = position - m_pressPosition;
        if (travel.magnitude() < m_dragThreshold) return;
        // The drag goes to the view that scrolls its way: sideways to a pager, up and down to a list.
        m_dragTarget = dragOwner(m_pressHit.get(), travel);
        platform::ScrollView* owner = m_dragTarget.get();
        if (!owner) return;
        // Dragging the view: the press no longer counts as a click on what is inside it.
        m_dragging = true;
        m_eligibleForClick = false;
        owner->beginDrag(m_pressPosition);
    }
    platform::ScrollView* sv = m_dragTarget.get();
    if (!sv || !sv->isActiveAndEnabled()) {
        m_dragging = false;
        return;
    }
    sv->dragTo(position);
}

void UiSystem::pointerUp(Vector2 position) {
    if (m_dragging)
        if (platform::ScrollView* sv = m_dragTarget.get()) sv->endDrag();
    platform::Selectable* pressed = m_pressed.get();
    const bool click = m_eligibleForClick && pressed && pressed->isInteractable();
    m_pressActive = false;
    m_overUi = false;
    m_pressOnWidget = false;
    m_dragging = false;
    m_pressed = nullptr;
    m_pressHit = nullptr;
    m_dragTarget = nullptr;
    if (!click) return;
    SceneObject* hit = raycast(position);
    if (hit && enabledInParents<platform::Selectable>(hit) == pressed) pressed->onPointerClick();
}

}  // namespace engine
