// Names and numbers several parts of the game share: tags, physics layers, the climber's animation
// parameters, settings-store key names and the remote ads switch.
#pragma once

#include <string_view>

namespace game {

/// Shared tags, layers, animation parameters and key names.
struct Constants {
    // Object tags, compared on trigger contact.
    static constexpr std::string_view UntaggedTag = "Untagged";
    static constexpr std::string_view FinishTag = "Finish";
    static constexpr std::string_view PlayerTag = "Player";
    static constexpr std::string_view WallTag = "Wall";
    static constexpr std::string_view ArrowTag = "Arrow";
    static constexpr std::string_view GroundTag = "Ground";
    static constexpr std::string_view BonusTag = "Bonus";
    static constexpr std::string_view LavaTag = "Lava";
    static constexpr std::string_view MetalTag = "Metal";

    // Physics layers. Which objects sit on them and which pairs meet is scene data.
    static constexpr int DefaultLayer = 0;
    static constexpr int IgnoreRaycastlayer = 2;
    static constexpr int Waterlayer = 4;
    static constexpr int UIlayer = 5;
    static constexpr int Walllayer = 8;
    static constexpr int Groundlayer = 9;
    static constexpr int PlayerBody = 10;
    static constexpr int Arrowlayer = 11;
    static constexpr int IgnorePlayerLayer = 12;

    // Parameters of the climber's animation controller.
    static constexpr std::string_view RunCharacterAnimTrigger = "Run";
    static constexpr std::string_view FallCharacterAnimTrigger = "Fall";
    static constexpr std::string_view ClimbCharacterAnimTrigger = "Climb";
    static constexpr std::string_view OnGroundCharacterAnimBool = "OnGround";
    static constexpr std::string_view JumpCharacterAnimTrigger = "Jump";
    static constexpr std::string_view VictoryCharacterAnimTrigger = "Victory";
    static constexpr std::string_view ResetCharacterAnimTrigger = "Reset";

    // Settings-store keys. The two families are followed by decimal numbers with no separator.
    static constexpr std::string_view CurrentLevelPrefsTag = "CurrentLevel";
    static constexpr std::string_view CurrentMoneyPrefsTag = "CurrentMoney";
    static constexpr std::string_view lastSelectedItemIndexPrefsTag = "lastSelectedItemIndex";
    static constexpr std::string_view ItemUnlockStatusPrefsTag = "ItemUnlockStatus";
    static constexpr std::string_view IsFirstRunPrefsTag = "FirstRun";
    static constexpr std::string_view SoundStatePrefsTag = "Sound";
    static constexpr std::string_view VibrationPrefsTag = "Vibration";
    // First-time hints, 1 once shown: the lava's first rise and the first pick-up on the wall.
    static constexpr std::string_view LavaHintPrefsTag = "LavaHintSeen";
    static constexpr std::string_view PickUpHintPrefsTag = "PickUpHintSeen";

    // Remote boolean (default false) that switches adverts on.
    static constexpr std::string_view UseAdsRemoteSetting = "UseAds";
};

}  // namespace game
