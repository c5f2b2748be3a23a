// Registrations of the engine's UI widgets, so design data can lay out canvases, panels, texts, images,
// buttons, toggles, scroll views and grids, and bind clicks to operations.
#include "platform/registry.h"
#include "platform/ui_layout.h"
#include "platform/ui_rect.h"
#include "platform/ui_widgets.h"

namespace platform {

// Ties the names used in design data to the C++ members of the widgets. Each macro takes a type
// and, for records and components, a lambda that lists the members on `t`. A property passes
// through a getter and a setter, so the widget's own rules run on a write; a field points straight
// at the member, a state gives only a getter, and an op names a method to call. Graphic and
// Selectable are registered as bases, and the concrete widgets pull in their entries with
// `t.base`.
HF_REGISTER_ENUM(Alignment, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                 "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");
HF_REGISTER_ENUM(ImageType, "Simple", "Sliced", "Filled");
HF_REGISTER_ENUM(FillMethod, "Horizontal", "Vertical", "Radial360");

// The sides are plain members, so writing one runs no setter; a grid takes its padding through
// GridLayout::setPadding.
HF_REGISTER_RECORD(Padding, [](auto& t) {
    t.field("left", &Padding::left);
    t.field("right", &Padding::right);
    t.field("top", &Padding::top);
    t.field("bottom", &Padding::bottom);
});

HF_REGISTER_COMPONENT(Canvas, [](auto& t) {
    t.property("referenceResolution", &Canvas::referenceResolution, &Canvas::setReferenceResolution);
    t.property("matchWidthOrHeight", &Canvas::matchWidthOrHeight, &Canvas::setMatchWidthOrHeight);
    t.property("sortingOrder", &Canvas::sortingOrder, &Canvas::setSortingOrder);
});

HF_REGISTER_COMPONENT(RectTransform, [](auto& t) {
    t.property("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin);
    t.property("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax);
    t.property("pivot", &RectTransform::pivot, &RectTransform::setPivot);
    t.property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition);
    t.property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta);
});

// An enabled graphic with `raycastTarget` on takes the pointer from whatever is drawn beneath it.
// A label inside a button can keep it on, because the press is passed up to the nearest enabled
// Selectable among its ancestors.
HF_REGISTER_BASE(Graphic, [](auto& t) {
    t.property("color", &Graphic::color, &Graphic::setColor);
    t.property("raycastTarget", &Graphic::raycastTarget, &Graphic::setRaycastTarget);
});

HF_REGISTER_COMPONENT(Image, [](auto& t) {
    t.base(tag<Graphic>);
    t.property("sprite", &Image::sprite, &Image::setSprite);
    t.property("type", &Image::type, &Image::setType);
    t.property("fillMethod", &Image::fillMethod, &Image::setFillMethod);
    t.property("fillOrigin", &Image::fillOrigin, &Image::setFillOrigin);
    // The setter clamps to 0..1 and turns NaN into 0, so data that says 1.7 reads back as 1.
    t.property("fillAmount", &Image::fillAmount, &Image::setFillAmount);
    t.property("preserveAspect", &Image::preserveAspect, &Image::setPreserveAspect);
});

HF_REGISTER_COMPONENT(Text, [](auto& t) {
    t.base(tag<Graphic>);
    t.property("text", &Text::text, &Text::setText);
    t.property("fontSize", &Text::fontSize, &Text::setFontSize);
    t.property("alignment", &Text::alignment, &Text::setAlignment);
});

// Turning `interactable` off withholds the click but still lets the widget take the pointer, so
// nothing behind it is pressed instead.
HF_REGISTER_BASE(Selectable, [](auto& t) {
    t.property("interactable", &Selectable::interactable, &Selectable::setInteractable);
});

HF_REGISTER_COMPONENT(Button, [](auto& t) {
    t.base(tag<Selectable>);
    t.field("onClick", &Button::onClick);
});

HF_REGISTER_COMPONENT(Toggle, [](auto& t) {
    t.base(tag<Selectable>);
    // Data sets the value through the quiet setter, which updates the check mark but does not
    // invoke `onValueChanged`; otherwise setting up a toggle would run its bound operations.
    t.property("isOn", &Toggle::isOn, &Toggle::setIsOnWithoutNotify);
    // The widget hands out a raw pointer, so the lambdas convert to and from Ref. `setGraphic`
    // enables the image to match the current value and the `isOn` setter does the same for the
    // current image, so the two can be applied in either order.
    t.property(
        "graphic", [](const Toggle& g) { return Ref<Image>(g.graphic()); },
        [](Toggle& g, Ref<Image> image) { g.setGraphic(image.get()); });
    t.field("onValueChanged", &Toggle::onValueChanged);
    // Unlike the `isOn` property, this operation invokes `onValueChanged`, and only when the value
    // really changes: SetIsOn(true) on a toggle that is already on does nothing.
    t.op("SetIsOn", &Toggle::setIsOn);
});

HF_REGISTER_COMPONENT(ScrollView, [](auto& t) {
    t.property(
        "content", [](const ScrollView& s) { return Ref<RectTransform>(s.content()); },
        [](ScrollView& s, Ref<RectTransform> r) { s.setContent(r.get()); });
    t.property(
        "viewport", [](const ScrollView& s) { return Ref<RectTransform>(s.viewport()); },
        [](ScrollView& s, Ref<RectTransform> r) { s.setViewport(r.get()); });
    t.property("horizontal", &ScrollView::horizontal, &ScrollView::setHorizontal);
    t.property("vertical", &ScrollView::vertical, &ScrollView::setVertical);
    t.property("inertia", &ScrollView::inertia, &ScrollView::setInertia);
    t.property("decelerationRate", &ScrollView::decelerationRate, &ScrollView::setDecelerationRate);
    t.field("onBeginDrag", &ScrollView::onBeginDrag);
    t.field("onDrag", &ScrollView::onDrag);
    t.field("onEndDrag", &ScrollView::onEndDrag);
    t.field("onValueChanged", &ScrollView::onValueChanged);
    // Both states are computed by the view and have no setter here, so they can be read by name
    // but not written.
    t.state("normalizedPosition", [](const ScrollView& s) { return s.normalizedPosition(); });
    t.state("dragging", [](const ScrollView& s) { return s.isDragging(); });
});

HF_REGISTER_COMPONENT(GridLayout, [](auto& t) {
    t.property("padding", &GridLayout::padding, &GridLayout::setPadding);
    t.property("spacing", &GridLayout::spacing, &GridLayout::setSpacing);
    t.property("cellSize", &GridLayout::cellSize, &GridLayout::setCellSize);
    t.property("columnCount", &GridLayout::columnCount, &GridLayout::setColumnCount);
    t.property("childAlignment", &GridLayout::childAlignment, &GridLayout::setChildAlignment);
});

}  // namespace platform

// Named by the engine's link options (src/engine/CMakeLists.txt), so a program that links the engine
// as a static library keeps this file and its registrations.
extern "C" void holdfast_keep_ui_registrations() {}
