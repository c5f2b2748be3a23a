// Nested scroll views: a sideways pager of pages that each scroll their own list up and down. A drag
// belongs to the view that scrolls its way, and a press that became a drag never clicks.
#include <gtest/gtest.h>

#include "engine/scene/runtime.h"
#include "engine/ui/ui_system.h"
#include "platform/ui.h"

namespace {

using platform::RectTransform;
using platform::SceneObject;
using platform::ScrollView;
using platform::Vector2;

// Puts one page with its own list inside the pager and a button inside the list, then drags from
// that button, so a press has both scroll views above it. The pager counts its drag events and the
// button its clicks; together with the two normalized positions these show who took a drag. At
// 1080 x 1920 canvas units equal screen units.
class NestedDragTest : public ::testing::Test {
  protected:
    NestedDragTest() {
        SceneObject* canvas = rt.scene().createObject("Canvas");
        canvas->addComponent<platform::Canvas>();
        RectTransform* pagerRect = rect(canvas, "Pager", {0.5f, 0.5f}, {0, 0}, {1080, 400});
        pagerRect->gameObject()->addComponent<platform::Image>();
        pager = pagerRect->gameObject()->addComponent<ScrollView>();
        // The strip is 3240 wide in a 1080 view, so the pager can travel 2160, and position 0
        // shows the strip's left end.
        RectTransform* strip = rect(pagerRect->gameObject(), "Strip", {0, 0.5f}, {0, 0}, {3240, 400});
        strip->setPivot({0, 0.5f});
        pager->setContent(strip);
        pager->setVertical(false);
        pager->setInertia(false);

        RectTransform* pageRect = rect(strip->gameObject(), "Page", {0, 0.5f}, {540, 0}, {1080, 400});
        pageRect->gameObject()->addComponent<platform::Image>();
        list = pageRect->gameObject()->addComponent<ScrollView>();
        // The list can travel 1200 - 400 = 800. Position 1 is the top, so moving the items up
        // lowers the value.
        RectTransform* items = rect(pageRect->gameObject(), "Items", {0.5f, 1}, {0, 0}, {1080, 1200});
        items->setPivot({0.5f, 1});
        list->setContent(items);
        list->setHorizontal(false);
        list->setInertia(false);
        list->setVerticalNormalizedPosition(1);  // the top of the list in view

        RectTransform* cellRect = rect(items->gameObject(), "Cell", {0.5f, 1}, {0, -200}, {300, 300});
        cellRect->gameObject()->addComponent<platform::Image>();
        cell = cellRect->gameObject()->addComponent<platform::Button>();
        cell->onClick.addListener([this] { ++clicks; });
        pager->onDrag.addListener([this] { ++pagerDrags; });
        pager->onEndDrag.addListener([this] { ++pagerEnds; });
        rt.runFrame();
    }

    RectTransform* rect(SceneObject* parent, const char* name, Vector2 anchor, Vector2 position,
                        Vector2 size) {
        SceneObject* o = rt.scene().createObject(name, parent);
        auto* r = o->addComponent<RectTransform>();
        r->setAnchorMin(anchor);
        r->setAnchorMax(anchor);
        r->setAnchoredPosition(position);
        r->setSizeDelta(size);
        return r;
    }
    // Presses on the cell, moves by `travel` in two steps, releases.
    void dragFromCell(Vector2 travel) {
        // Read anew at each call, because the cell moves with both scroll views and an old centre
        // could miss it.
        const Vector2 start = engine::UiSystem::screenCenterOf(*cell->rectTransform());
        rt.pointerDown(start);
        rt.runFrame();
        rt.pointerMove(start + travel * 0.5f);
        rt.runFrame();
        rt.pointerMove(start + travel);
        rt.runFrame();
        rt.pointerUp();
        rt.runFrame();
    }

    engine::Runtime rt{engine::RuntimeConfig{1, true, 1.0f / 60.0f, {1080, 1920}}};
    ScrollView* pager = nullptr;
    ScrollView* list = nullptr;
    platform::Button* cell = nullptr;
    int clicks = 0, pagerDrags = 0, pagerEnds = 0;
};

TEST_F(NestedDragTest, EachDragGoesToTheViewThatScrollsItsWayAndNeverClicks) {
    // Both half steps are long enough to count as drags. A travel of -432 gives the pager 432 /
    // 2160 = 0.2 and two events; 400 upwards takes the list from 1 to 0.5. The smaller part of
    // each travel must leave the other view where it was.
    const struct {
        const char* what;
        Vector2 travel;
        float pagerAfter, listAfter;
        int pagerEvents;
    } cases[] = {
        {"sideways, a little up", {-432, 60}, 432.0f / 2160.0f, 1.0f, 2},
        {"upwards, a little sideways", {40, 400}, 0.0f, 1.0f - 400.0f / 800.0f, 0},
    };
    for (const auto& c : cases) {
        pager->setHorizontalNormalizedPosition(0);
        list->setVerticalNormalizedPosition(1);
        clicks = pagerDrags = pagerEnds = 0;
        dragFromCell(c.travel);
        EXPECT_NEAR(pager->horizontalNormalizedPosition(), c.pagerAfter, 1e-4f) << c.what;
        EXPECT_NEAR(list->verticalNormalizedPosition(), c.listAfter, 1e-4f) << c.what;
        EXPECT_EQ(pagerDrags, c.pagerEvents) << c.what;
        EXPECT_EQ(pagerEnds, c.pagerEvents ? 1 : 0) << c.what;
        EXPECT_EQ(clicks, 0) << c.what << ": a press that became a drag is no click";
    }
    // A press that stays under the drag threshold is still a click.
    list->setVerticalNormalizedPosition(1);
    // Without the return to the top, the cell's centre would still lie 400 higher, outside the
    // 400-high view, and the press would miss. This travel is only 5 units long, and `clicks` is
    // still 0 from the loop.
    dragFromCell({4, 3});
    EXPECT_EQ(clicks, 1);
}

TEST_F(NestedDragTest, WithNoViewScrollingItsWayTheNearestOneTakesTheDrag) {
    // Only the component is switched off. The pager's object stays active, so the list inside it
    // can still be pressed.
    pager->setEnabled(false);
    dragFromCell({-300, 20});
    EXPECT_TRUE(list->verticalNormalizedPosition() < 1.0f)
        << "the list followed the drag's small vertical part";
    EXPECT_EQ(clicks, 0);
}

}  // namespace
