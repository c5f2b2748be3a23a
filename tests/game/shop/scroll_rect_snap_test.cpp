// The shop's pager (points, nearest page, glide, dots, title), the navigation bar's scales and the link
// that keeps the open tab on the pager's page.
#include "game/shop/scroll_rect_snap.h"
#include "engine/core/log_capture.h"
#include "engine/ui/ui_system.h"
#include "game/session/session_fixture.h"
#include "game/shop/navigation_controller.h"
#include "game/shop/shop_pager_sync.h"

namespace testgame {
namespace {

// Drives a horizontal pager by direct calls and by simulated touches, then checks its page points,
// glide, dots and title. makePager() wires an inactive pager into the session scene, and start()
// activates it and runs the frame in which it sets itself up. From there, dragging or picking a
// page sets a target that later frames approach. The last two tests add a navigation bar, and then
// a link that makes the open shop tab and the bar follow the pager.
class PagerTest : public SessionFixture {
  protected:
    // A pager of `pages` pages 1080 wide, inactive until start() so its fields are set before it wakes.
    void makePager(int pages) {
        // The session scene is built once per test, even when a test makes several pagers one
        // after another.
        if (!m_built) build();
        m_built = true;
        SceneObject* canvas = scene.createObject("Canvas");
        canvas->addComponent<Canvas>();
        pagerObject = scene.createObject("Pager", canvas);
        pagerObject->setActive(false);
        auto* view = pagerObject->addComponent<RectTransform>();
        view->setSizeDelta({1080, 400});
        pagerObject->addComponent<Image>();
        scroll = pagerObject->addComponent<ScrollView>();
        // With vertical scrolling off, the end of a drag must start a horizontal glide only.
        scroll->setVertical(false);
        auto* strip = scene.createObject("Strip", pagerObject)->addComponent<RectTransform>();
        // Anchors and pivot sit on the left edge, so the strip grows to the right from page 0.
        strip->setAnchorMin({0, 0.5f});
        strip->setAnchorMax({0, 0.5f});
        strip->setPivot({0, 0.5f});
        // Three pages make 3240 units, which leaves 3240 - 1080 = 2160 to scroll. With zero pages
        // the strip keeps the width of one page and never gets a zero size.
        strip->setSizeDelta({1080.0f * float(std::max(pages, 1)), 400});
        scroll->setContent(strip);

        SceneObject* dot = scene.createTemplate("Dot");
        dot->addComponent<RectTransform>()->setSizeDelta({40, 40});
        dot->addComponent<Image>();
        dot->addComponent<Button>();
        auto* dots = scene.createObject("Dots", canvas)->addComponent<RectTransform>();
        dots->setAnchoredPosition({0, -400});
        dots->setSizeDelta({400, 40});
        auto* grid = dots->gameObject()->addComponent<GridLayout>();
        grid->setColumnCount(3);
        grid->setCellSize({40, 40});
        grid->setSpacing({100, 0});
        // A leftover child that the pager has to remove when it makes its own dots.
        scene.createObject("Stale Dot", dots->gameObject())->addComponent<RectTransform>();

        snap = pagerObject->addComponent<ScrollRectSnap>();
        const shopTabsTypes order[] = {shopTabsTypes::Charactetr, shopTabsTypes::Arrow,
                                       shopTabsTypes::Crossbow};
        // The types repeat after three, so a fourth page would show the first type again.
        for (int i = 0; i < pages; ++i) snap->screens.push_back(order[i % 3]);
        snap->scroll = scroll;
        snap->nameText = scene.createObject("Title", canvas)->addComponent<Text>();
        snap->dotTemplate = TemplateRef{"Dot", dot};
        snap->dotParent = dots;
        snap->smallDotsSprite = "small";
        snap->bigDotsSprite = "big";
    }
    void start() {
        pagerObject->setActive(true);
        rt.runFrame();
    }
    // One letter per dot, B for the big sprite and a point for any other: "B.." means page 0 of
    // three is marked.
    std::string bigDots() {
        std::string s;
        for (const auto& d : snap->dots) s += d->sprite() == "big" ? 'B' : '.';
        return s;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.runFrame();
    }

    SceneObject* pagerObject = nullptr;
    ScrollView* scroll = nullptr;
    ScrollRectSnap* snap = nullptr;
    bool m_built = false;
};

TEST_F(PagerTest, ThreePagesGetPointsDotsAndTheTitleOfTheShownPage) {
    makePager(3);
    start();
    // Three pages have two gaps, so the step is 1 / 2 and page i sits at i * 0.5.
    EXPECT_EQ(snap->points, (std::vector<float>{0, 0.5f, 1}));
    EXPECT_FLOAT_EQ(snap->stepSize, 0.5f);
    EXPECT_FALSE(scroll->inertia());
    EXPECT_EQ(bigDots(), "B..");
    EXPECT_EQ(snap->nameText->text(), "Tab0");
    ASSERT_EQ(snap->dotParent->gameObject()->children().size(), 3u) << "the stale dot was destroyed";
    for (SceneObject* d : snap->dotParent->gameObject()->children()) EXPECT_EQ(d->name(), "Dot");
}

TEST_F(PagerTest, EndOfDragGlidesToTheNearestPageAndShowsItsTitle) {
    makePager(3);
    start();
    // 0.3 is 0.2 away from page 1 but 0.3 from page 0, so page 1 wins. 0.25 lies exactly between
    // the two and goes to the lower page. 0.8 is nearer to 1 than to 0.5.
    const struct {
        float at, target;
        const char *title, *dots;
    } cases[] = {{0.3f, 0.5f, "Tab1", ".B."}, {0.25f, 0, "Tab0", "B.."}, {0.8f, 1, "Tab2", "..B"}};
    for (const auto& c : cases) {
        scroll->setHorizontalNormalizedPosition(c.at);
        snap->OnEndDrag();
        EXPECT_TRUE(snap->LerpH) << c.at;
        EXPECT_FALSE(snap->LerpV) << c.at << ": the pager does not scroll up and down";
        EXPECT_FLOAT_EQ(snap->targetH, c.target) << c.at;
        EXPECT_EQ(snap->nameText->text(), c.title) << c.at;
        EXPECT_EQ(bigDots(), c.dots) << c.at;
    }
}

TEST_F(PagerTest, GlideCoversASixthOfTheRestPerFrameUntilItArrives) {
    makePager(3);
    start();
    snap->ManualHSnap(2);
    rt.runFrame();
    // Starting at 0 with target 1, the first frame covers a sixth. The second adds a sixth of the
    // remaining 5/6, giving 11/36, about 0.306.
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1.0f / 6.0f, 1e-4f);
    rt.runFrame();
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1.0f / 6.0f + (5.0f / 6.0f) / 6.0f, 1e-4f);
    // The rest shrinks by 5/6 each frame, so after this many frames it is far below the tolerance
    // and the glide must have ended.
    frames(120);
    EXPECT_FALSE(snap->LerpH);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1, 1e-5f);
    EXPECT_EQ(snap->nameText->text(), "Tab2");
}

TEST_F(PagerTest, TheCurrentPagesDotRestartsAGlideAndADragStopsIt) {
    makePager(3);
    start();
    snap->ManualHSnap(0);
    EXPECT_TRUE(snap->LerpH);
    EXPECT_FLOAT_EQ(snap->targetH, 0);
    snap->ManualHSnap(1);
    // No frame has run since the page was picked, so the view is still at 0 and the title goes
    // back from page 1 to page 0.
    snap->OnDrag();
    EXPECT_FALSE(snap->LerpH);
    EXPECT_EQ(snap->nameText->text(), "Tab0") << "a drag shows the page nearest to where the view is";
}

TEST_F(PagerTest, AFingerDragAndADotTapReachThePagerThroughTheUi) {
    makePager(3);
    start();
    rt.pointerDown({900, 960});
    rt.runFrame();
    rt.pointerMove({500, 965});
    rt.runFrame();
    EXPECT_EQ(snap->nameText->text(), "Tab0") << "400 of 2160 pixels is nearer page 0";
    // Now 700 pixels from the press: 700 / 2160 is about 0.32, past the midpoint of 0.25, so the
    // title changes while the finger is still down.
    rt.pointerMove({200, 965});
    rt.runFrame();
    EXPECT_EQ(snap->nameText->text(), "Tab1");
    rt.pointerUp();
    rt.runFrame();
    EXPECT_TRUE(snap->LerpH);
    EXPECT_FLOAT_EQ(snap->targetH, 0.5f);

    // Taps the dot's place on screen, so the touch has to find the button through the UI and not
    // through a direct call.
    const Vector2 third = engine::UiSystem::screenCenterOf(*snap->dots[2]->rectTransform());
    rt.pointerDown(third);
    rt.runFrame();
    rt.pointerUp();
    rt.runFrame();
    EXPECT_FLOAT_EQ(snap->targetH, 1);
    EXPECT_EQ(bigDots(), "..B");
}

TEST_F(PagerTest, OnePageOrNoneNeverDividesByZeroNorIndexesPastTheArrays) {
    // One page leaves no gap to divide by, and no pages leave nothing to index.
    for (int pages : {1, 0}) {
        SCOPED_TRACE(pages);
        engine::LogCapture log;
        makePager(pages);
        start();
        EXPECT_EQ(snap->stepSize, 0.0f);
        EXPECT_EQ(snap->points, std::vector<float>(std::size_t(pages), 0.0f));
        EXPECT_EQ(snap->dots.size(), std::size_t(pages));
        EXPECT_TRUE(log.contains("the pager has " + std::to_string(pages) + " page(s)"));
        snap->OnDrag();
        snap->OnEndDrag();
        // A single page still starts a glide, towards itself; with no page there is no target to
        // glide to.
        EXPECT_EQ(snap->LerpH, pages == 1);
        // Index 1 is out of range in both rounds, so it must be logged and not used.
        snap->ManualHSnap(1);
        EXPECT_TRUE(log.contains("no page 1"));
        frames(5);
        EXPECT_FALSE(snap->LerpH);
        EXPECT_EQ(snap->nameText->text(), pages == 1 ? "Tab0" : "");
        // The frame after the request lets the old pager go before the next round makes its own.
        scene.destroy(pagerObject);
        rt.runFrame();
    }
}

TEST_F(PagerTest, NavigationBarScalesTheSelectedButtonFromTheFirstFrame) {
    build();
    auto* bar = scene.createObject("Bar")->addComponent<NavigationController>();
    for (int i = 0; i < 4; ++i)
        bar->menuBtns.emplace_back(scene.createObject("B", bar->gameObject())->addComponent<Button>());
    bar->selectedScaleAmount = 1.2f;
    bar->otherScaleAmount = 0.8f;
    // The selection already stands at 2 before anything is picked, which explains the third button
    // in the scales below.
    EXPECT_EQ(bar->selectedIndex, 2);
    auto scales = [&] {
        std::vector<float> s;
        for (const auto& b : bar->menuBtns) s.push_back(b->transform()->localScale().x);
        return s;
    };
    rt.runFrame();
    EXPECT_EQ(scales(), (std::vector<float>{0.8f, 0.8f, 1.2f, 0.8f}));
    EXPECT_EQ(bar->menuBtns[2]->transform()->localScale().z, 1);
    bar->SetSelectIndex(0);
    EXPECT_EQ(scales(), (std::vector<float>{1.2f, 0.8f, 0.8f, 0.8f})) << "at once, no animation";
}

TEST_F(PagerTest, TheOpenTabFollowsThePagerAndEveryPageShowsWhileItMoves) {
    makePager(3);
    auto* bar = scene.createObject("Bar")->addComponent<NavigationController>();
    for (int i = 0; i < 3; ++i)
        bar->menuBtns.emplace_back(scene.createObject("B", bar->gameObject())->addComponent<Button>());
    // Added while the pager object is still inactive, so its three references are set before it
    // wakes.
    auto* sync = pagerObject->addComponent<ShopPagerSync>();
    sync->pager = snap;
    sync->shop = shop;
    sync->navigation = bar;
    start();
    // One digit per tab in the order of shopTabs, 1 for a visible page.
    auto shown = [&] {
        std::string s;
        for (const auto& [type, tab] : shop->shopTabs) s += tab.TabObject->activeSelf() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(shown(), "100") << "at rest on page 0";
    EXPECT_EQ(bar->selectedIndex, 0);
    snap->ManualHSnap(2);
    rt.runFrame();
    EXPECT_EQ(shown(), "111") << "no page the glide passes is hidden";
    frames(120);
    EXPECT_EQ(shown(), "001");
    EXPECT_EQ(bar->selectedIndex, 2);
    // A tab opened without moving the pager would leave it on a blank page: the pager's page wins.
    shop->OpenShopTab(1);
    // The other tab holds only until the link runs in this frame and restores page 2.
    rt.runFrame();
    EXPECT_EQ(shown(), "001");
}

}  // namespace
}  // namespace testgame
