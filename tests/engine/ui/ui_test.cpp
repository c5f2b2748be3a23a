// UI widget model: canvas scaling, rectangles, grid placement, fill amounts and pointer routing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/scene/runtime.h"
#include "engine/ui/ui_system.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace {

using platform::Rect;
using platform::RectTransform;
using platform::SceneObject;
using platform::Vector2;

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

// Gives each test a runtime without a canvas; the test adds its own, and their order of creation
// decides what lies on top. The screen size is a constructor argument so that a derived fixture
// can change the canvas scale. At the default size the scale is 1 and canvas units equal screen
// units.
class UiTest : public ::testing::Test {
  protected:
    explicit UiTest(Vector2 screen = {1080, 1920})
        : rt(engine::RuntimeConfig{1, true, 1.0f / 60.0f, screen}) {}

    SceneObject* canvasObject(const char* name = "Canvas") {
        SceneObject* o = rt.scene().createObject(name);
        o->addComponent<platform::Canvas>();
        return o;
    }
    // A rectangle with both anchors at `anchor`, the pivot at its centre.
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
    // Anchored to the parent's lower-left corner with a centred pivot, so `position` is the
    // button's centre measured from there. The listener keeps a reference to `clicks`, so the
    // counter has to live as long as clicks can still be delivered.
    platform::Button* button(SceneObject* parent, const char* name, Vector2 position, Vector2 size,
                             int& clicks) {
        RectTransform* r = rect(parent, name, {0, 0}, position, size);
        r->gameObject()->addComponent<platform::Image>();
        auto* b = r->gameObject()->addComponent<platform::Button>();
        b->onClick.addListener([&clicks] { ++clicks; });
        return b;
    }
    Vector2 center(RectTransform* r) { return engine::UiSystem::screenCenterOf(*r); }
    // A finger press on one frame and the release on the next, as a headless script clicks.
    void tap(Vector2 down, Vector2 up) {
        rt.pointerDown(down);
        rt.runFrame();
        rt.pointerUp(up);
        rt.runFrame();
    }

    engine::Runtime rt;
};

// Canvas units and screen units differ here, so a mix-up of the two, which scale 1 would hide,
// shows in the numbers.
class HalfSizeScreen : public UiTest {
  protected:
    HalfSizeScreen() : UiTest({540, 960}) {}
};

TEST_F(HalfSizeScreen, ChildAnchoredToCornersOfAScaledCanvas) {
    SceneObject* canvas = canvasObject();
    EXPECT_FLOAT_EQ(canvas->getComponent<platform::Canvas>()->scaleFactor(), 0.5f);
    expectRect(canvas->getComponent<RectTransform>()->worldRect(), 0, 0, 540, 960);

    // Stretched over the canvas with a 50-unit inset.
    RectTransform* panel = rect(canvas, "Panel", {0, 0}, {0, 0}, {-100, -100});
    // With the anchors apart, the size is a difference from the parent: 1080 - 100 = 980 by 1920 -
    // 100 = 1820 units, halved to 490 x 910 on screen with 25 left at each edge.
    panel->setAnchorMax({1, 1});
    expectRect(panel->worldRect(), 25, 25, 490, 910);

    // Pinned to the top-right corner by its own top-right corner, 10 and 20 units in.
    RectTransform* badge = rect(canvas, "Badge", {1, 1}, {-10, -20}, {200, 100});
    // The pivot lands at (535, 950) on screen, and the 100 x 50 rectangle extends left and down
    // from it.
    badge->setPivot({1, 1});
    expectRect(badge->worldRect(), 540 - 5 - 100, 960 - 10 - 50, 100, 50);

    // A child of the panel anchored to its lower-left corner, scaled by the panel's transform.
    RectTransform* icon = rect(panel->gameObject(), "Icon", {0, 0}, {40, 40}, {80, 80});
    expectRect(icon->worldRect(), 25, 25, 40, 40);
    panel->gameObject()->transform().setLocalScale({2, 2, 1});
    const Rect scaled = icon->worldRect();
    EXPECT_NEAR(scaled.width, 80, 1e-3f);
    // The icon's centre was at x = 25 + 20 = 45. Doubling its distance from the panel's centre at
    // 270 gives -180, off the screen.
    EXPECT_NEAR(scaled.center().x, 270 + (45 - 270) * 2, 1e-3f) << "scaled about the panel's pivot";
}

// At match 0 the width ratio to 1080 x 1920 counts, at 1 the height ratio: 2340 / 1920 = 1.21875.
// Halfway, ratios of 2 and 1 give the square root of 2 and not 1.5, because they are blended as
// powers and not averaged.
TEST(CanvasScale, FollowsTheMatchBetweenWidthAndHeight) {
    struct Case {
        Vector2 screen;
        float match;
        float scale;
    } cases[] = {
        {{1080, 1920}, 0, 1},
        {{540, 960}, 1, 0.5f},
        {{1080, 2340}, 0, 1},
        {{1080, 2340}, 1, 1.21875f},
        {{2160, 1920}, 0.5f, std::sqrt(2.0f)},
    };
    for (const Case& c : cases) {
        engine::Runtime rt(engine::RuntimeConfig{1, true, 1.0f / 60.0f, c.screen});
        SceneObject* o = rt.scene().createObject("Canvas");
        auto* canvas = o->addComponent<platform::Canvas>();
        canvas->setMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
        // Whatever the scale, the canvas has to cover the screen: at 1.21875 it is about 886 units
        // wide, which comes back to 1080. The wider tolerance allows for rounding on the way.
        const Rect r = o->getComponent<RectTransform>()->worldRect();
        EXPECT_NEAR(r.width, c.screen.x, 1e-2f);
        EXPECT_NEAR(r.height, c.screen.y, 1e-2f);
    }
}

// The anchor is the middle of the top edge, (540, 1920), so the pivot starts at (540, 1820). At x
// = 840 the offset from the anchor is 300 and the left edge is 840 - 200 = 640. `t` is fetched
// once and must also follow the later write through the rectangle.
TEST_F(UiTest, RectangleAndTransformStayInStep) {
    SceneObject* canvas = canvasObject();
    RectTransform* panel = rect(canvas, "Settings", {0.5f, 1}, {0, -100}, {400, 200});
    platform::Transform& t = panel->gameObject()->transform();
    EXPECT_NEAR(t.position().x, 540, 1e-3f);
    EXPECT_NEAR(t.position().y, 1820, 1e-3f);

    // Sliding the panel through its transform (as a tween of the world x does) moves the rectangle.
    t.setPosition({840, t.position().y, 0});
    EXPECT_NEAR(panel->anchoredPosition().x, 300, 1e-3f);
    EXPECT_NEAR(panel->worldRect().x, 640, 1e-3f);
    panel->setAnchoredPosition({-200, -100});
    EXPECT_NEAR(t.position().x, 340, 1e-3f);
}

// NaN compares false with both limits, so a plain clamp could let it through; the rule here is
// that it becomes 0. A NaN result would fail the check, since NaN equals nothing.
TEST(ImageFill, IsKeptWithinZeroAndOne) {
    struct Case {
        float in, out;
    } cases[] = {{-0.5f, 0}, {0, 0},    {0.3f, 0.3f},
                 {1, 1},     {1.7f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    platform::Image image;
    for (const Case& c : cases) {
        image.setFillAmount(c.in);
        EXPECT_FLOAT_EQ(image.fillAmount(), c.out) << c.in;
    }
}

TEST_F(UiTest, GridPlacesSevenCellsInThreeRowsOfThree) {
    SceneObject* canvas = canvasObject();
    RectTransform* content = rect(canvas, "Content", {0, 1}, {0, 0}, {400, 300});
    content->setPivot({0, 1});  // top-left corner at the canvas's top-left: (0, 1920)
    auto* grid = content->gameObject()->addComponent<platform::GridLayout>();
    grid->setPadding({10, 10, 20, 30});
    grid->setSpacing({5, 8});
    grid->setCellSize({100, 50});
    grid->setColumnCount(3);
    std::vector<RectTransform*> cells;
    // The odd position and size are there to be overwritten: a cell the grid failed to place would
    // stand out in the checks.
    for (int i = 0; i < 8; ++i)
        cells.push_back(rect(content->gameObject(), "Cell", {0.5f, 0.5f}, {999, 999}, {1, 1}));
    cells[3]->gameObject()->setActive(false);  // inactive children take no cell
    // Dropping it makes an index in `cells` equal to a place in the grid: the fifth cell made
    // becomes cell 3 and opens the second row.
    cells.erase(cells.begin() + 3);

    EXPECT_EQ(grid->cellCount(), 7);
    EXPECT_EQ(grid->rowCount(), 3);
    // Content height the shop gives its grid: margins, rows and the gaps between them.
    EXPECT_FLOAT_EQ(grid->preferredSize().y, 20 + 30 + 3 * 50 + 2 * 8);
    // Columns step by 100 + 5 and rows by 50 + 8 from (10, 20). Cell 5 is in column 2, row 1: left
    // 10 + 2 * 105 = 220, top 20 + 58 = 78.
    struct Expect {
        int cell;
        float left, top;
    } expects[] = {{0, 10, 20}, {1, 115, 20}, {2, 220, 20}, {3, 10, 78}, {5, 220, 78}, {6, 10, 136}};
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.cell);
        expectRect(cells[std::size_t(e.cell)]->worldRect(), e.left, 1920 - e.top - 50, 100, 50);
    }

    // Centred block: three columns take 310 of the 380 units inside the margins.
    grid->setChildAlignment(platform::Alignment::UpperCenter);
    // The 70 units left over are split evenly, so 35 is added to the left margin of 10.
    EXPECT_NEAR(cells[0]->worldRect().x, 10 + 35, 1e-3f);
}

TEST_F(UiTest, ClickNeedsDownAndUpOverTheSameInteractableButton) {
    SceneObject* canvas = canvasObject();
    int clicksA = 0, clicksB = 0;
    platform::Button* a = button(canvas, "A", {300, 300}, {200, 100}, clicksA);
    platform::Button* b = button(canvas, "B", {700, 300}, {200, 100}, clicksB);
    const Vector2 overA = center(a->rectTransform()), overB = center(b->rectTransform()), outside{540, 1500};
    // A covers x 200 to 400 and y 250 to 350. The edge case presses exactly on its corner, so
    // borders count as inside, and releases near the opposite corner: with no scroll view around
    // it, a long move within the button is still a click.
    struct Case {
        const char* name;
        Vector2 down, up;
        bool interactable;
        int a, b;
    } cases[] = {
        {"down and up on A", overA, overA, true, 1, 0},
        {"down on A, up on B", overA, overB, true, 0, 0},
        {"down outside, up on A", outside, overA, true, 0, 0},
        {"edge of A", {400, 350}, {201, 251}, true, 1, 0},
        {"A not interactable", overA, overA, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicksA = clicksB = 0;
        a->setInteractable(c.interactable);
        tap(c.down, c.up);
        EXPECT_EQ(clicksA, c.a);
        EXPECT_EQ(clicksB, c.b);
    }

    // The click comes on the release frame, and the raw pointer stays visible to game code.
    a->setInteractable(true);
    clicksA = 0;
    rt.pointerDown(overA);
    rt.runFrame();
    EXPECT_EQ(clicksA, 0);
    EXPECT_TRUE(platform::Input::pointerWentDown());
    rt.pointerUp(overA);
    rt.runFrame();
    EXPECT_EQ(clicksA, 1);
    EXPECT_TRUE(platform::Input::pointerWentUp());

    // A hidden panel's button is not there.
    a->gameObject()->setActive(false);
    tap(overA, overA);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(UiTest, TopmostTargetTakesThePointer) {
    SceneObject* back = canvasObject("Back");
    SceneObject* front = canvasObject("Front");
    int under = 0, over = 0, other = 0;
    platform::Button* low = button(back, "Low", {540, 960}, {400, 400}, under);
    platform::Button* high =
        button(back, "High", {540, 960}, {200, 200}, over);  // later sibling: drawn on top
    // Low reaches 200 from the shared centre and High only 100, so a point 150 to the right is on
    // Low alone. The front canvas is still empty and, though on top, stops nothing.
    const Vector2 both = center(high->rectTransform()), lowOnly{540 + 150, 960};
    tap(both, both);
    tap(lowOnly, lowOnly);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 1);

    // A non-interactable button on top swallows the press instead of passing it down.
    high->setInteractable(false);
    tap(both, both);
    EXPECT_EQ(under, 1);

    // A later canvas is over an earlier one; a plain panel image blocks what it covers.
    RectTransform* blocker = rect(front, "Panel", {0.5f, 0.5f}, {0, 0}, {2000, 2000});
    blocker->gameObject()->addComponent<platform::Image>();
    tap(lowOnly, lowOnly);
    EXPECT_EQ(under, 1);
    blocker->gameObject()->getComponent<platform::Image>()->setRaycastTarget(false);
    tap(lowOnly, lowOnly);
    EXPECT_EQ(under, 2);

    // Sorting order beats creation order.
    blocker->gameObject()->getComponent<platform::Image>()->setRaycastTarget(true);
    // The panel blocks again, so only the new sorting order can let the press through. Other is
    // also a later sibling than Low, which is why it gets the press where both lie.
    button(back, "Other", {540, 960}, {400, 400}, other);
    back->getComponent<platform::Canvas>()->setSortingOrder(1);
    tap(lowOnly, lowOnly);
    EXPECT_EQ(other, 1);
    (void)low;
}

TEST_F(UiTest, ToggleFlipsOnClick) {
    SceneObject* canvas = canvasObject();
    RectTransform* r = rect(canvas, "Sound", {0.5f, 0.5f}, {0, 0}, {100, 100});
    auto* toggle = r->gameObject()->addComponent<platform::Toggle>();
    RectTransform* mark = rect(r->gameObject(), "Check", {0.5f, 0.5f}, {0, 0}, {50, 50});
    toggle->setGraphic(mark->gameObject()->addComponent<platform::Image>());
    int changes = 0;
    toggle->onValueChanged.addListener([&] { ++changes; });
    tap(center(r), center(r));  // the check mark is a child: the press reaches the toggle
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(toggle->graphic()->enabled());
    // Neither call raises the event: the first asks for the value the toggle already has, the
    // second changes it silently. The count stays at 1 from the tap.
    toggle->setIsOn(false);
    toggle->setIsOnWithoutNotify(true);
    EXPECT_EQ(changes, 1);
}

TEST_F(UiTest, ScrollViewDragsItsContentAndCancelsTheClickInside) {
    SceneObject* canvas = canvasObject();
    RectTransform* view = rect(canvas, "Shop", {0.5f, 0.5f}, {0, 0}, {1080, 240});
    view->gameObject()->addComponent<platform::Image>();
    auto* scroll = view->gameObject()->addComponent<platform::ScrollView>();
    RectTransform* content = rect(view->gameObject(), "Pages", {0, 0.5f}, {0, 0}, {3240, 240});
    content->setPivot({0, 0.5f});
    scroll->setContent(content);
    scroll->setVertical(false);
    scroll->setInertia(false);
    int clicks = 0, drags = 0, ends = 0;
    // Taller than the view: its top part sticks out above the view, where it is clipped.
    platform::Button* item = button(content->gameObject(), "Item", {540, 120}, {300, 300}, clicks);
    scroll->onDrag.addListener([&] { ++drags; });
    scroll->onEndDrag.addListener([&] { ++ends; });
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);

    const Vector2 start = center(item->rectTransform());
    rt.pointerDown(start);
    rt.runFrame();
    // This move both starts the drag and counts as a drag event, which makes two with the next
    // one. The final position follows the whole distance from the press, with nothing taken off
    // for the drag threshold: 540 / 2160 = 0.25.
    rt.pointerMove(start - Vector2{300, 0});
    rt.runFrame();
    rt.pointerMove(start - Vector2{540, 0});
    rt.runFrame();
    rt.pointerUp();
    rt.runFrame();
    EXPECT_EQ(clicks, 0) << "a drag is not a click";
    EXPECT_EQ(drags, 2);
    EXPECT_EQ(ends, 1);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 540.0f / 2160.0f, 1e-4f);

    // Positions are written clamped to [0, 1].
    scroll->setHorizontalNormalizedPosition(1.5f);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1, 1e-4f);
    EXPECT_NEAR(content->worldRect().x, -2160, 1e-3f);
    scroll->setHorizontalNormalizedPosition(0);
    // The item spans y 810 to 1110 but the view ends at 1080, so this press meets only the clipped
    // part of the item.
    tap({540, 1100}, {540, 1100});  // on the item, but outside the view
    EXPECT_EQ(clicks, 0);
    tap(center(item->rectTransform()), center(item->rectTransform()));
    EXPECT_EQ(clicks, 1);

    // Dragging past the end stops at the edge.
    rt.pointerDown({540, 960});
    rt.runFrame();
    // Moving 500 to the right from position 0 would pull the content's left edge into the view, so
    // the position has to stay at 0.
    rt.pointerMove({1040, 960});
    rt.runFrame();
    rt.pointerUp();
    rt.runFrame();
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);
}

TEST_F(UiTest, ScrollViewGlidesAfterADragWithInertia) {
    SceneObject* canvas = canvasObject();
    RectTransform* view = rect(canvas, "List", {0.5f, 0.5f}, {0, 0}, {1080, 800});
    view->gameObject()->addComponent<platform::Image>();
    auto* scroll = view->gameObject()->addComponent<platform::ScrollView>();
    RectTransform* content = rect(view->gameObject(), "Rows", {0.5f, 1}, {0, 0}, {1080, 4000});
    content->setPivot({0.5f, 1});
    scroll->setContent(content);
    scroll->setHorizontal(false);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f) << "top edge in view";

    rt.pointerDown({540, 800});
    rt.runFrame();
    // Five steps of 40 move the content up by 200 of its 3200 units, from position 1 to about
    // 0.94. Inertia was left at its default, so these moves also build up the speed for the glide.
    for (int i = 1; i <= 5; ++i) {
        rt.pointerMove({540, 800 + 40.0f * float(i)});
        rt.runFrame();
    }
    rt.pointerUp();
    rt.runFrame();
    const float released = scroll->verticalNormalizedPosition();
    EXPECT_GT(scroll->velocity().y, 0);
    rt.runFrames(30);
    EXPECT_LT(scroll->verticalNormalizedPosition(), released) << "content keeps moving up after the release";
    // A speed that only shrinks by a factor each frame would linger above 0. The check leaves
    // practically no tolerance, so the glide has to come to a full stop.
    rt.runFrames(600);
    EXPECT_FLOAT_EQ(scroll->velocity().y, 0);
}

}  // namespace
