// The shop's pager: a sideways scroll view of pages, one per shop tab, that glides to the nearest page
// after a drag, shows the current page's tab title and a row of page dots that jump to a page when tapped.
#pragma once

#include <string>
#include <vector>

#include "game/shop/shop_enums.h"
#include "platform/handle.h"
#include "platform/registry_types.h"
#include "platform/scene.h"
#include "platform/signal.h"
#include "platform/ui.h"

namespace game {

/// Pager over the shop's pages.
class ScrollRectSnap : public platform::ComponentOf<ScrollRectSnap> {
  public:
    static constexpr std::string_view TypeName = "ScrollRectSnap";

    std::vector<shopTabsTypes> screens;                ///< the tab shown on each page, in page order
    float elasticity = 1;                              ///< glide speed factor
    platform::Ref<platform::ScrollView> scroll;        ///< the view being paged
    bool snapInH = true;                               ///< glide sideways after a drag
    bool snapInV = true;                               ///< glide up or down after a drag
    platform::Ref<platform::Text> nameText;            ///< the current page's tab title
    platform::TemplateRef dotTemplate;                 ///< one page dot, with an image and a button
    platform::Ref<platform::RectTransform> dotParent;  ///< holds the dots
    std::string smallDotsSprite;                       ///< dot of a page that is not current
    std::string bigDotsSprite;                         ///< dot of the current page

    std::vector<float> points;                         ///< normalized position of each page
    float stepSize = 0;                                ///< distance between two pages' points
    std::vector<platform::Ref<platform::Image>> dots;  ///< dot i for page i
    bool LerpH = false;                                ///< a sideways glide is under way
    bool LerpV = false;                                ///< an up-or-down glide is under way
    float targetH = 0;                                 ///< where the sideways glide heads
    float targetV = 0;                                 ///< where the up-or-down glide heads

    /// Index of the element of `array` closest to f; a tie goes to the lower index; 0 when empty.
    static int FindNearest(float f, const std::vector<float>& array);

    /// A drag event of the view: stops the glides and follows the nearest page.
    void OnDrag();
    /// The end of a drag: glides to the nearest page.
    void OnEndDrag();
    /// Glides to page `index` (a page dot's tap).
    void ManualHSnap(int index);

    /// Sets up points and dots, and listens to the view's drags.
    void onAwake() override;
    /// Advances the glides.
    void onUpdate() override;
    /// Stops listening to the view.
    void onDestroy() override;

  private:
    void updateIndicator(int page);
    std::string titleOf(int page) const;
    platform::Signal::ListenerId m_dragListener = 0;
    platform::Signal::ListenerId m_endDragListener = 0;
};

}  // namespace game
