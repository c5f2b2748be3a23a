#include "game/ui/first_time_hints.h"

#include "game/hazards/lava.h"
#include "game/session/app_data.h"
#include "game/session/constants.h"
#include "game/session/game_manager.h"
#include "platform/registry.h"
#include "platform/time.h"

namespace game {

void FirstTimeHints::onStart() {
    hide();
}

void FirstTimeHints::show(const std::string& text, std::string_view key) {
    AppData::setHintSeen(key);
    m_shownAt = platform::Time::unscaledTime();
    if (platform::Text* t = line.get()) {
        t->setText(text);
        t->gameObject()->setActive(true);
    }
}

void FirstTimeHints::hide() {
    m_shownAt = -1.0f;
    if (platform::Text* t = line.get()) t->gameObject()->setActive(false);
}

void FirstTimeHints::onUpdate() {
    GameManager* gm = GameManager::Instance.get();
    const bool playing = gm && gm->gameActive;
    if (showing() && (!playing || platform::Time::unscaledTime() - m_shownAt >= showSeconds)) hide();
    if (!playing) {
        m_haveLava = false;  // a new session (or a new level) measures its lava afresh
        return;
    }

    // The lava rises against the climber: it is in its play stretch (not the end phase a new lava
    // runs first) and went up since the last frame of this session.
    const Lava* lava = m_lava.get();
    bool lavaRose = false;
    if (lava) {
        const float y = lava->transform()->position().y;
        const bool playStretch = !lava->Activated && lava->Deactivated;
        lavaRose = m_haveLava && playStretch && y > m_lavaHeight;
        m_lavaHeight = y;
        m_haveLava = true;
    }
    if (showing()) return;
    if (lavaRose && !AppData::hintSeen(Constants::LavaHintPrefsTag)) {
        show(lavaHint, Constants::LavaHintPrefsTag);
        return;
    }
    if (!AppData::hintSeen(Constants::PickUpHintPrefsTag))
        if (const platform::SceneObject* holder = gm->powerUpsParent.get())
            for (const platform::SceneObject* p : holder->children())
                if (p->activeInHierarchy()) {
                    show(pickUpHint, Constants::PickUpHintPrefsTag);
                    return;
                }
}

HF_REGISTER_COMPONENT(FirstTimeHints, [](auto& t) {
    t.field("line", &FirstTimeHints::line).required();
    t.field("lavaHint", &FirstTimeHints::lavaHint);
    t.field("pickUpHint", &FirstTimeHints::pickUpHint);
    t.field("showSeconds", &FirstTimeHints::showSeconds);
    t.state("showing", [](const FirstTimeHints& h) { return h.showing(); });
});

}  // namespace game
