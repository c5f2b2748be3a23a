// UI widgets drawn on a canvas: images, texts, buttons and toggles.
#pragma once

#include <string>
#include <string_view>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/signal.h"
#include "platform/ui_rect.h"

namespace engine {
class UiSystem;
}

namespace platform {

/// Nine-way placement of a text in its rectangle, or of a grid's cells in the grid.
enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// Something drawn in a UI rectangle; as a raycast target it takes the pointer over its rectangle
/// (even when fully transparent) and keeps it from what lies beneath.
class Graphic : public Component {
  public:
    /// Tint colour.
    Color color() const { return m_color; }
    /// Sets the tint colour.
    void setColor(Color c) { m_color = c; }
    /// True when the graphic takes the pointer.
    bool raycastTarget() const { return m_raycastTarget; }
    /// Sets whether the graphic takes the pointer.
    void setRaycastTarget(bool on) { m_raycastTarget = on; }
    /// The rectangle on the same object (null when missing).
    RectTransform* rectTransform() const { return getComponent<RectTransform>(); }

  private:
    Color m_color;
    bool m_raycastTarget = true;
};

/// How an image fills its rectangle.
enum class ImageType {
    /// Stretched over the rectangle.
    Simple,
    /// Nine-sliced: corners kept, edges and centre stretched.
    Sliced,
    /// Only the part given by the fill amount is drawn.
    Filled,
};

/// Direction in which a filled image grows.
enum class FillMethod {
    /// From the left (fill origin 0) or right (1) edge.
    Horizontal,
    /// From the bottom (fill origin 0) or top (1) edge.
    Vertical,
    /// Clockwise round the centre.
    Radial360,
};

/// A sprite drawn in the rectangle, optionally filled only in part.
class Image final : public ComponentOf<Image, Graphic> {
  public:
    static constexpr std::string_view TypeName = "Image";

    /// Name of the sprite shown (empty: a plain rectangle of the colour).
    const std::string& sprite() const { return m_sprite; }
    /// Shows another sprite.
    void setSprite(std::string sprite) { m_sprite = std::move(sprite); }
    /// Part drawn, in [0, 1].
    float fillAmount() const { return m_fillAmount; }
    /// Sets the part drawn; kept within [0, 1] (a value that is not a number counts as 0).
    void setFillAmount(float amount);
    /// How the image fills its rectangle.
    ImageType type() const { return m_type; }
    /// Sets how the image fills its rectangle.
    void setType(ImageType type) { m_type = type; }
    /// Direction of a filled image.
    FillMethod fillMethod() const { return m_fillMethod; }
    /// Sets the direction of a filled image.
    void setFillMethod(FillMethod method) { m_fillMethod = method; }
    /// Edge (or start angle) the fill grows from.
    int fillOrigin() const { return m_fillOrigin; }
    /// Sets the edge the fill grows from.
    void setFillOrigin(int origin) { m_fillOrigin = origin; }
    /// True when the sprite keeps its aspect ratio inside the rectangle.
    bool preserveAspect() const { return m_preserveAspect; }
    /// Sets whether the sprite keeps its aspect ratio.
    void setPreserveAspect(bool on) { m_preserveAspect = on; }

  private:
    std::string m_sprite;
    float m_fillAmount = 1;
    ImageType m_type = ImageType::Simple;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    int m_fillOrigin = 0;
    bool m_preserveAspect = false;
};

/// A line or block of text in the rectangle.
class Text final : public ComponentOf<Text, Graphic> {
  public:
    static constexpr std::string_view TypeName = "Text";

    /// The text shown.
    const std::string& text() const { return m_text; }
    /// Shows another text.
    void setText(std::string text) { m_text = std::move(text); }
    /// Font size in canvas units.
    int fontSize() const { return m_fontSize; }
    /// Sets the font size (at least 0).
    void setFontSize(int size) { m_fontSize = size < 0 ? 0 : size; }
    /// Placement of the text in its rectangle.
    Alignment alignment() const { return m_alignment; }
    /// Sets the placement of the text.
    void setAlignment(Alignment a) { m_alignment = a; }

  private:
    std::string m_text;
    int m_fontSize = 14;
    Alignment m_alignment = Alignment::UpperLeft;
};

/// A widget the pointer can operate. It takes the pointer over its rectangle like a raycast target,
/// so a button needs no image to be pressed; a selectable that is not interactable still takes the
/// pointer (it is in front) but does nothing.
class Selectable : public Component {
  public:
    /// True when the widget reacts to the pointer.
    bool interactable() const { return m_interactable; }
    /// Sets whether the widget reacts to the pointer.
    void setInteractable(bool on) { m_interactable = on; }
    /// Interactable, enabled and on an active object.
    bool isInteractable() const { return m_interactable && isActiveAndEnabled(); }
    /// The rectangle on the same object (null when missing).
    RectTransform* rectTransform() const { return getComponent<RectTransform>(); }

  protected:
    /// A click reached this widget (the pointer went down and up over it).
    virtual void onPointerClick() {}

  private:
    friend class engine::UiSystem;
    bool m_interactable = true;
};

/// A push button: a click fires onClick.
class Button final : public ComponentOf<Button, Selectable> {
  public:
    static constexpr std::string_view TypeName = "Button";

    /// Fired on every click, after the pointer went down and then up over the button.
    Signal onClick;

  protected:
    /// Fires onClick.
    void onPointerClick() override { onClick.invoke(); }
};

/// An on/off switch: a click flips it.
class Toggle final : public ComponentOf<Toggle, Selectable> {
  public:
    static constexpr std::string_view TypeName = "Toggle";

    /// Current state.
    bool isOn() const { return m_isOn; }
    /// Changes the state; fires onValueChanged when it changed.
    void setIsOn(bool on);
    /// Changes the state without firing onValueChanged.
    void setIsOnWithoutNotify(bool on);
    /// Check mark shown (enabled) only while the toggle is on; may be null.
    Image* graphic() const { return m_graphic.get(); }
    /// Sets the check mark.
    void setGraphic(Image* image);

    /// Fired after every change of the state (read isOn for the new value).
    Signal onValueChanged;

  protected:
    /// Flips the state.
    void onPointerClick() override { setIsOn(!m_isOn); }

  private:
    bool m_isOn = true;
    Ref<Image> m_graphic;
};

}  // namespace platform
