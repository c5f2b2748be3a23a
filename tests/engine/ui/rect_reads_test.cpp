// A rectangle read twice with no frame in between remembers what its first read found; every kind
// of change between the two reads must still show in the second one.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/runtime.h"
#include "platform/ui.h"

namespace {

using platform::RectTransform;
using platform::SceneObject;
using platform::Vector2;

// A 1080 x 1920 canvas at scale 1 holding two panels (400 x 400 and 200 x 100), a grid of three
// 100-unit cells in three columns on the first, and a plain object without a rectangle.
struct Layout {
    Layout() {
        canvasObject = rt.scene().createObject("Canvas");
        canvas = canvasObject->addComponent<platform::Canvas>();
        big = rect(canvasObject, "Big", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400});
        small = rect(canvasObject, "Small", {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100});
        gridPanel = rect(canvasObject, "Grid", {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 100});
        grid = gridPanel->gameObject()->addComponent<platform::GridLayout>();
        grid->setCellSize({100, 100});
        grid->setColumnCount(3);
        for (RectTransform*& c : cells) c = rect(gridPanel->gameObject(), "Cell", {0, 1}, {0, 1}, {10, 10});
        plain = rt.scene().createObject("Plain", canvasObject);
        stretched = rect(big->gameObject(), "Stretched", {0, 0}, {1, 1}, {0, 0});
        rt.runFrame();
    }
    RectTransform* rect(SceneObject* parent, const char* name, Vector2 anchorMin, Vector2 anchorMax,
                        Vector2 size) {
        auto* r = rt.scene().createObject(name, parent)->addComponent<RectTransform>();
        r->setAnchorMin(anchorMin);
        r->setAnchorMax(anchorMax);
        r->setSizeDelta(size);
        return r;
    }
    static float localX(const RectTransform* r) { return r->gameObject()->transform().localPosition().x; }

    engine::Runtime rt{engine::RuntimeConfig{1, true, 1.0f / 60.0f, {1080, 1920}}};
    SceneObject* canvasObject = nullptr;
    platform::Canvas* canvas = nullptr;
    RectTransform* big = nullptr;
    RectTransform* small = nullptr;
    RectTransform* gridPanel = nullptr;
    platform::GridLayout* grid = nullptr;
    RectTransform* cells[3] = {};
    SceneObject* plain = nullptr;
    RectTransform* stretched = nullptr;  // fills its parent
};

TEST(RectReads, SeeEveryChangeMadeBetweenThem) {
    struct Case {
        std::string change;
        std::function<float(Layout&)> read;
        std::function<void(Layout&)> make;
        float before, after;
    };
    // The grid's cells are centred 100 apart: -100, 0 and 100 from the panel's centre.
    const Case cases[] = {
        {"a move through the transform", [](Layout& l) { return l.big->anchoredPosition().x; },
         [](Layout& l) {
             l.big->gameObject()->transform().setLocalPosition({25, 0, 0});
         },
         0, 25},
        {"the parent's transform moved", [](Layout& l) { return l.stretched->worldRect().x; },
         [](Layout& l) {
             l.big->gameObject()->transform().setLocalPosition({100, 0, 0});
         },
         340, 440},
        {"a reparent", [](Layout& l) { return l.stretched->rect().width; },
         [](Layout& l) { l.stretched->gameObject()->transform().setParent(l.small->gameObject(), false); },
         400, 200},
        {"the parent resized", [](Layout& l) { return l.stretched->rect().width; },
         [](Layout& l) {
             l.big->setSizeDelta({300, 400});
         },
         400, 300},
        {"a rectangle added to the parent", [](Layout& l) { return l.stretched->rect().width; },
         [](Layout& l) {
             l.stretched->gameObject()->transform().setParent(l.plain, false);
             (void)l.stretched->rect();  // laid out in no rectangle
             l.plain->addComponent<RectTransform>()->setSizeDelta({250, 50});
         },
         400, 250},
        {"a grid cell deactivated", [](Layout& l) { return l.cells[2]->anchoredPosition().x; },
         [](Layout& l) { l.cells[0]->gameObject()->setActive(false); }, 250, 150},
        {"a grid cell about to be destroyed", [](Layout& l) { return l.cells[2]->anchoredPosition().x; },
         [](Layout& l) { l.rt.scene().destroy(l.cells[0]->gameObject()); }, 250, 150},
        {"the grid's cells made smaller", [](Layout& l) { return l.cells[2]->anchoredPosition().x; },
         [](Layout& l) {
             l.grid->setCellSize({50, 50});
         },
         250, 125},
        // Reading one cell places them all: a cell moved by hand goes back to its place.
        {"a sibling cell moved by hand",
         [](Layout& l) { return (void)l.cells[2]->rect(), Layout::localX(l.cells[0]); },
         [](Layout& l) {
             l.cells[0]->gameObject()->transform().setLocalPosition({500, 0, 0});
         },
         -100, -100},
        {"a sibling cell resized by hand",
         [](Layout& l) { return (void)l.cells[2]->rect(), l.cells[0]->sizeDelta().x; },
         [](Layout& l) {
             l.cells[0]->setSizeDelta({30, 30});
         },
         100, 100},
        {"the screen resized", [](Layout& l) { return l.stretched->worldRect().width; },
         [](Layout& l) {
             l.rt.setScreenSize({540, 960});
         },
         400, 200},
        {"the canvas's scale",
         [](Layout& l) { return l.canvasObject->getComponent<RectTransform>()->rect().width; },
         [](Layout& l) {
             l.canvas->setReferenceResolution({540, 960});
         },
         1080, 540},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Layout l;
        EXPECT_NEAR(c.read(l), c.before, 1e-3f);
        c.make(l);
        EXPECT_NEAR(c.read(l), c.after, 1e-3f);
    }
}

TEST(RectReads, TheLayoutPassPlacesTheChildrenOfAChangedRectangle) {
    // Nothing reads a rectangle here: the frame's layout pass alone moves the cells with the panel.
    Layout l;
    EXPECT_NEAR(Layout::localX(l.cells[1]), 0, 1e-3f);
    l.gridPanel->setSizeDelta({500, 100});  // the left edge, where the cells start, moves out by 100
    l.rt.runFrame();
    EXPECT_NEAR(Layout::localX(l.cells[1]), -100, 1e-3f);
}

}  // namespace
