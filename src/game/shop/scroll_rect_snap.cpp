/*
 * Turns a scroll view into a pager that glides to the nearest page when a drag ends. onAwake
 * spreads the pages evenly over the normalised scroll range 0 to 1 and builds one clickable dot
 * per page. Drags, releases and dot clicks then set a target and a glide flag for an axis, and
 * onUpdate moves the view towards that target until it arrives. The title and the dots follow the
 * horizontal page and change as soon as it is chosen, not when the glide ends.
 */
#include "game/shop/scroll_rect_snap.h"

#include <cmath>
#include <string>

#include "game/common/game_data.h"
#include "game/session/game_manager.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/time.h"

namespace game {

// The strict comparison lets the lower index win a tie: 0.25 among 0, 0.5 and 1 gives 0. An empty
// array also gives 0, so callers must check for that before using the result as an index.
int ScrollRectSnap::FindNearest(float f, const std::vector<float>& array) {
    int nearest = 0;
    float best = 0;
    for (std::size_t i = 0; i < array.size(); ++i) {
        const float d = std::abs(array[i] - f);
        if (i == 0 || d < best) {
            best = d;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

void ScrollRectSnap::onAwake() {
    if (platform::ScrollView* view = scroll.get()) {
        // With inertia on, the view would keep moving by itself after a release and work against
        // the glide in onUpdate.
        view->setInertia(false);
        // The listeners hold a handle and resolve it on each call, so one that outlives this
        // component does nothing.
        platform::Ref<ScrollRectSnap> self = this;
        m_dragListener = view->onDrag.addListener([self] {
            if (ScrollRectSnap* s = self.get()) s->OnDrag();
        });
        m_endDragListener = view->onEndDrag.addListener([self] {
            if (ScrollRectSnap* s = self.get()) s->OnEndDrag();
        });
    }

    // One page has no distance between pages: its only point is 0 (the step stays 0, never infinite).
    const std::size_t n = screens.size();
    // Four pages give a step of 1/3 and the points 0, 1/3, 2/3 and 1.
    stepSize = n > 1 ? 1.0f / static_cast<float>(n - 1) : 0.0f;
    points.assign(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) points[i] = stepSize * static_cast<float>(i);
    if (n < 2)
        platform::Log::warning("[shop] the pager has " + std::to_string(n) +
                               " page(s); it needs two to page between");

    if (platform::RectTransform* parent = dotParent.get()) {
        // The children are listed before any is destroyed, and they go before new dots are made,
        // so the holder ends up with one dot per page.
        const platform::ObjectList old = parent->gameObject()->children();
        for (auto it = old.rbegin(); it != old.rend(); ++it) scene()->destroy(*it);
    }

    const int nearest = FindNearest(scroll ? scroll->horizontalNormalizedPosition() : 0.0f, points);
    // With no pages nearest is still 0, so the bound check leaves the text untouched.
    if (nameText && static_cast<std::size_t>(nearest) < n) nameText->setText(titleOf(nearest));

    dots.clear();
    platform::SceneObject* dotObject = dotTemplate.get();
    platform::RectTransform* parent = dotParent.get();
    if (!dotObject || !parent) return;
    for (std::size_t i = 0; i < n; ++i) {
        platform::SceneObject* dot = scene()->instantiate(*dotObject, parent->gameObject());
        platform::Image* image = dot->getComponent<platform::Image>();
        // Stored even when null, so that an index into dots stays equal to the page number.
        dots.emplace_back(image);
        if (platform::Button* button = dot->getComponent<platform::Button>()) {
            platform::Ref<ScrollRectSnap> self = this;
            const int page = static_cast<int>(i);
            button->onClick.addListener([self, page] {
                if (ScrollRectSnap* s = self.get()) s->ManualHSnap(page);
            });
        }
        if (image) image->setSprite(static_cast<int>(i) == nearest ? bigDotsSprite : smallDotsSprite);
    }
}

void ScrollRectSnap::onDestroy() {
    if (platform::ScrollView* view = scroll.get()) {
        view->onDrag.removeListener(m_dragListener);
        view->onEndDrag.removeListener(m_endDragListener);
    }
}

// Looks the page's entry in screens up among the shop tabs. Missing game data, a page out of range
// or an unknown tab gives an empty title, which updateIndicator then shows as blank text.
std::string ScrollRectSnap::titleOf(int page) const {
    const GameManager* gm = GameManager::Instance.get();
    const GameData* data = gm ? gm->gameData.get() : nullptr;
    if (!data || page < 0 || static_cast<std::size_t>(page) >= screens.size()) return {};
    const ShopItemDataTab* tab = data->shopItems.find(screens[static_cast<std::size_t>(page)]);
    return tab ? tab->DisplayName : std::string();
}

void ScrollRectSnap::updateIndicator(int page) {
    if (nameText) nameText->setText(titleOf(page));
    for (std::size_t i = 0; i < dots.size(); ++i)
        if (platform::Image* dot = dots[i].get())
            dot->setSprite(static_cast<int>(i) == page ? bigDotsSprite : smallDotsSprite);
}

// Stops a running glide first, since onUpdate would otherwise pull the view away from the finger.
void ScrollRectSnap::OnDrag() {
    LerpH = false;
    LerpV = false;
    if (points.empty() || !scroll) return;
    updateIndicator(FindNearest(scroll->horizontalNormalizedPosition(), points));
}

void ScrollRectSnap::OnEndDrag() {
    platform::ScrollView* view = scroll.get();
    if (points.empty() || !view) return;  // no page to glide to
    // An axis glides only if the view scrolls along it and its snap switch is on. With three
    // pages, a release at 0.6 picks page 1 and the target 0.5.
    if (view->horizontal() && snapInH) {
        const int nearest = FindNearest(view->horizontalNormalizedPosition(), points);
        updateIndicator(nearest);
        targetH = points[static_cast<std::size_t>(nearest)];
        LerpH = true;
    }
    // Vertical snapping reuses the same points but leaves title and dots alone, as they stand for
    // the horizontal page.
    if (view->vertical() && snapInV) {
        targetV = points[static_cast<std::size_t>(FindNearest(view->verticalNormalizedPosition(), points))];
        LerpV = true;
    }
}

// Glides to a page by number, as the dots do when clicked. It does not consult snapInH, so dots
// work even with horizontal snapping switched off.
void ScrollRectSnap::ManualHSnap(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= points.size()) {
        platform::Log::warning("[shop] no page " + std::to_string(index) + " among the pager's " +
                               std::to_string(points.size()));
        return;
    }
    targetH = points[static_cast<std::size_t>(index)];
    LerpH = true;
    updateIndicator(index);
}

void ScrollRectSnap::onUpdate() {
    platform::ScrollView* view = scroll.get();
    if (!view || !(LerpH || LerpV)) return;
    // The share of the remaining distance covered this frame. Elasticity 1 and a 0.02 s frame give
    // 0.2, so a glide from 0 to 0.5 goes to 0.1, then 0.18. The clamp keeps a long frame from
    // overshooting the target.
    const float t = platform::Mathf::Clamp01(elasticity * 10.0f * platform::Time::deltaTime());
    if (LerpH) {
        const float h = view->horizontalNormalizedPosition();
        view->setHorizontalNormalizedPosition(h + (targetH - h) * t);
        // Each step covers only part of what is left, so arrival is judged by tolerance. The
        // position is read back from the view, which has the final say on where it stands.
        if (platform::Mathf::Approximately(view->horizontalNormalizedPosition(), targetH)) LerpH = false;
    }
    if (LerpV) {
        const float v = view->verticalNormalizedPosition();
        view->setVerticalNormalizedPosition(v + (targetV - v) * t);
        if (platform::Mathf::Approximately(view->verticalNormalizedPosition(), targetV)) LerpV = false;
    }
}

HF_REGISTER_COMPONENT(ScrollRectSnap, [](auto& t) {
    t.field("screens", &ScrollRectSnap::screens);
    t.field("elasticity", &ScrollRectSnap::elasticity);
    t.field("scroll", &ScrollRectSnap::scroll).required();
    t.field("snapInH", &ScrollRectSnap::snapInH);
    t.field("snapInV", &ScrollRectSnap::snapInV);
    t.field("nameText", &ScrollRectSnap::nameText);
    t.field("dotTemplate", &ScrollRectSnap::dotTemplate);
    t.field("dotParent", &ScrollRectSnap::dotParent);
    t.field("smallDotsSprite", &ScrollRectSnap::smallDotsSprite);
    t.field("bigDotsSprite", &ScrollRectSnap::bigDotsSprite);
    t.state("points", &ScrollRectSnap::points);
    t.state("stepSize", &ScrollRectSnap::stepSize);
    t.state("dots", &ScrollRectSnap::dots);
    t.state("LerpH", &ScrollRectSnap::LerpH);
    t.state("LerpV", &ScrollRectSnap::LerpV);
    t.state("targetH", &ScrollRectSnap::targetH);
    t.state("targetV", &ScrollRectSnap::targetV);
    t.op("OnDrag", &ScrollRectSnap::OnDrag);
    t.op("OnEndDrag", &ScrollRectSnap::OnEndDrag);
    t.op("ManualHSnap", &ScrollRectSnap::ManualHSnap);
});

}  // namespace game
