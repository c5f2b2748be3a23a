// The layout pass runs only after something in the UI changed, and then places every transform
// without anything reading a rectangle: each kind of change is caught, and an idle frame lays nothing out.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/runtime.h"
#include "engine/ui/ui_system.h"
#include "platform/ui.h"

namespace {

using platform::RectTransform;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

class LayoutPass : public ::testing::Test {
  public:  // the cases below reach in through lambdas
    LayoutPass() {
        canvas = rt.scene().createObject("Canvas");
        canvas->addComponent<platform::Canvas>();
        panel = rect(canvas, "Panel", {0.5f, 0.5f}, {0, 0}, {400, 400});
        grid = panel->gameObject()->addComponent<platform::GridLayout>();
        grid->setCellSize({100, 100});
        grid->setColumnCount(2);
        rt.runFrame();
    }
    RectTransform* rect(SceneObject* parent, const char* name, Vector2 anchor, Vector2 position,
                        Vector2 size) {
        auto* r = rt.scene().createObject(name, parent)->addComponent<RectTransform>();
        r->setAnchorMin(anchor);
        r->setAnchorMax(anchor);
        r->setAnchoredPosition(position);
        r->setSizeDelta(size);
        return r;
    }
    // Local position of an object's transform, read without asking its rectangle.
    static Vector3 local(const RectTransform* r) { return r->gameObject()->transform().localPosition(); }

    engine::Runtime rt{engine::RuntimeConfig{1, true, 1.0f / 60.0f, {1080, 1920}}};
    SceneObject* canvas = nullptr;
    RectTransform* panel = nullptr;
    platform::GridLayout* grid = nullptr;
};

TEST_F(LayoutPass, EveryKindOfChangeIsPlacedAtTheNextFrame) {
    // The grid's first cell sits at the panel's top-left corner, anchored there with the cell's size.
    const Vector3 firstCell{-150, 150, 0};
    struct Case {
        std::string change;
        std::function<RectTransform*(LayoutPass&)> make;  // returns the rectangle whose transform is checked
        Vector3 expected;
    };
    const Case cases[] = {
        {"a cell created under the grid",
         [](LayoutPass& t) {
             return t.rect(t.panel->gameObject(), "Cell", {0, 1}, {0, 0}, {10, 10});
         },
         firstCell},
        {"a cell moved under the grid",
         [](LayoutPass& t) {
             RectTransform* r = t.rect(t.canvas, "Loose", {0.5f, 0.5f}, {300, 300}, {10, 10});
             t.rt.runFrame();
             r->gameObject()->transform().setParent(t.panel->gameObject(), false);
             return r;
         },
         firstCell},
        {"a hidden cell shown",
         [](LayoutPass& t) {
             RectTransform* r = t.rect(t.panel->gameObject(), "Hidden", {0, 1}, {0, 0}, {10, 10});
             r->gameObject()->setActive(false);
             t.rt.runFrame();
             r->gameObject()->setActive(true);
             return r;
         },
         firstCell},
        {"the grid's cells made larger",
         [](LayoutPass& t) {
             RectTransform* r = t.rect(t.panel->gameObject(), "Cell", {0, 1}, {0, 0}, {10, 10});
             t.rt.runFrame();
             t.grid->setCellSize({200, 200});
             return r;
         },
         Vector3{-100, 100, 0}},
        {"the screen resized",
         [](LayoutPass& t) {
             t.rt.setScreenSize({540, 960});
             return t.canvas->getComponent<RectTransform>();
         },
         Vector3{270, 480, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        LayoutPass* self = this;
        RectTransform* checked = c.make(*self);
        rt.runFrame();
        const Vector3 at = checked->gameObject() == canvas ? canvas->transform().position() : local(checked);
        EXPECT_NEAR(at.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(at.y, c.expected.y, 1e-3f);
        // Back to the start for the next case.
        if (checked->gameObject() != canvas) rt.scene().destroy(checked->gameObject());
        grid->setCellSize({100, 100});
        rt.setScreenSize({1080, 1920});
        rt.runFrame();
    }
}

TEST_F(LayoutPass, AnIdleFrameLeavesAMovedTransformAlone) {
    // A transform moved by hand is taken over as the new anchored position only when the rectangle is
    // next laid out or read; an idle frame does not touch it.
    RectTransform* r = rect(canvas, "Badge", {0.5f, 0.5f}, {0, 0}, {10, 10});
    rt.runFrame();
    r->gameObject()->transform().setLocalPosition({25, 35, 0});
    rt.runFrame();
    EXPECT_NEAR(local(r).x, 25, 1e-3f);
    EXPECT_NEAR(r->anchoredPosition().x, 25, 1e-3f);
    EXPECT_NEAR(r->anchoredPosition().y, 35, 1e-3f);
}

}  // namespace
