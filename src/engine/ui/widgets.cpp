// Widget state rules: fill amounts stay in range, toggles notify on change and show their check mark.
#include <cmath>

#include "platform/ui.h"

namespace platform {

void Image::setFillAmount(float amount) {
    m_fillAmount = std::isnan(amount) ? 0.0f : Mathf::Clamp01(amount);
}

void Toggle::setIsOn(bool on) {
    if (on == m_isOn) return;
    setIsOnWithoutNotify(on);
    onValueChanged.invoke();
}

void Toggle::setIsOnWithoutNotify(bool on) {
    m_isOn = on;
    if (Image* g = m_graphic.get()) g->setEnabled(on);
}

void Toggle::setGraphic(Image* image) {
    m_graphic = image;
    if (image) image->setEnabled(m_isOn);
}

}  // namespace platform
