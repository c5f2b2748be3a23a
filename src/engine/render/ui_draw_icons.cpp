// Sprite names to icon glyphs and tints. Fork Awesome keeps the classic icon code points.
#include <cctype>
#include <string>

#include "engine/render/ui_draw.h"

namespace engine {

namespace {

// "IconCoin", "icon-coin" and "icon coin" all read as "icon_coin".
std::string spriteKey(std::string_view sprite) {
    // An underscore is inserted only where a capital follows a lower-case letter, so a run of
    // capitals stays together: "HUDCoin" becomes "hudcoin", in which hasWord() finds no "coin".
    std::string key;
    for (std::size_t i = 0; i < sprite.size(); ++i) {
        // The character functions are undefined for negative values, which a plain char can hold
        // for non-ASCII bytes.
        const unsigned char c = static_cast<unsigned char>(sprite[i]);
        if (std::isupper(c) && i > 0 && std::islower(static_cast<unsigned char>(sprite[i - 1]))) key += '_';
        key += c == '-' || c == ' ' ? '_' : char(std::tolower(c));
    }
    return key;
}

// A word counts only as a whole part of the name ("back" is not in "background"), plurals allowed.
bool hasWord(const std::string& key, std::string_view word) {
    // Tells whether a word may end just before this position: at the end of the key, an
    // underscore, a digit or a plural "s" that itself closes the part. So "coin2" and "coins_2"
    // hold the word "coin", but "coins2" does not.
    auto boundary = [&](std::size_t at) {
        // The length test comes first because the others index into the key.
        return at >= key.size() || key[at] == '_' || std::isdigit(static_cast<unsigned char>(key[at])) ||
               (key[at] == 's' && (at + 1 >= key.size() || key[at + 1] == '_'));
    };
    // A failed hit does not end the search: in "background_back" the first "back" runs on into
    // "ground", and the one at position 11 matches. Before the word only the start of the key or
    // an underscore will do, not a digit.
    for (std::size_t at = key.find(word); at != std::string::npos; at = key.find(word, at + 1))
        if ((at == 0 || key[at - 1] == '_') && boundary(at + word.size())) return true;
    return false;
}

}  // namespace

// The table's order decides, not the order of words in the name: "star_coin" and "coin_star" both
// give the coin glyph, because "coin" is listed before "star".
std::optional<std::uint32_t> iconForSprite(std::string_view sprite) {
    // An entry may span several parts of a name, as "arrow_up" does, since the underscore is
    // matched like any other character.
    struct Icon {
        std::string_view word;
        std::uint32_t codePoint;
    };
    // Longer, more specific words first: "volume_off" must not match "volume"; the climbers' own
    // glyphs come before the generic "skin".
    static constexpr Icon Icons[] = {
        {"volume_off", 0xf026}, {"sound_off", 0xf026},  {"mute", 0xf026},         {"vibration_off", 0xf10b},
        {"volume", 0xf028},     {"sound", 0xf028},      {"music", 0xf001},        {"vibration", 0xf10b},
        {"vibrate", 0xf10b},    {"coin", 0xf111},       {"money", 0xf0d6},        {"gem", 0xf219},
        {"diamond", 0xf219},    {"star", 0xf005},       {"heart", 0xf004},        {"settings", 0xf013},
        {"cog", 0xf013},        {"gear", 0xf013},       {"shop", 0xf07a},         {"cart", 0xf07a},
        {"store", 0xf07a},      {"close", 0xf00d},      {"cross", 0xf00d},        {"times", 0xf00d},
        {"check", 0xf00c},      {"tick", 0xf00c},       {"lock", 0xf023},         {"trophy", 0xf091},
        {"crown", 0xf091},      {"pause", 0xf04c},      {"play", 0xf04b},         {"restart", 0xf01e},
        {"retry", 0xf01e},      {"replay", 0xf01e},     {"refresh", 0xf021},      {"home", 0xf015},
        {"gift", 0xf06b},       {"bolt", 0xf0e7},       {"lightning", 0xf0e7},    {"shield", 0xf132},
        {"magnet", 0xf076},     {"arrow_up", 0xf062},   {"arrow_left", 0xf060},   {"arrow_right", 0xf061},
        {"back", 0xf053},       {"next", 0xf054},       {"video", 0xf03d},        {"ads", 0xf03d},
        {"no_ads", 0xf05e},     {"bell", 0xf0f3},       {"notification", 0xf0f3}, {"fire", 0xf06d},
        {"lava", 0xf06d},       {"flag", 0xf024},       {"finish", 0xf11e},       {"hand", 0xf25a},
        {"finger", 0xf25a},     {"swipe", 0xf25a},      {"like", 0xf164},         {"thumb", 0xf164},
        {"info", 0xf129},       {"question", 0xf128},   {"help", 0xf128},         {"scout", 0xf1e5},
        {"mason", 0xf1b2},      {"lumberjack", 0xf1bb}, {"user", 0xf007},         {"skin", 0xf007},
        {"crossbow", 0xf05b},   {"target", 0xf05b},     {"arrow", 0xf062},        {"level", 0xf080},
        {"share", 0xf1e0},      {"rate", 0xf005},       {"plus", 0xf067},         {"minus", 0xf068},
        {"hourglass", 0xf254},  {"slow", 0xf254},       {"timer", 0xf254},        {"clock", 0xf017},
    };
    // The name is normalised once, before the loop, because the table words are lower case with
    // underscores and hasWord() compares exactly.
    const std::string key = spriteKey(sprite);
    // "arrow_left_2" stops at its own entry, while "arrow_gold" matches no direction and falls
    // through to the plain "arrow".
    for (const Icon& icon : Icons)
        if (hasWord(key, icon.word)) return icon.codePoint;
    return std::nullopt;
}

// Works apart from the glyph choice: the same name goes through both tables, so "arrow_gold" takes
// its shape from one and its colour from the other.
platform::Color tintForSprite(std::string_view sprite) {
    // The first match wins here too, so materials outrank the climbers' colours: "scout_gold" is
    // gold, not green. The "off" entry is also partly transparent, which makes a switched-off icon
    // look dimmed.
    struct Tint {
        std::string_view word;
        platform::Color color;
    };
    // The stuff a skin is made of shows in its icon: a wooden arrow is brown, a golden one gold.
    static const Tint Tints[] = {
        {"wood", {0.78f, 0.55f, 0.3f, 1}},     {"steel", {0.66f, 0.76f, 0.86f, 1}},
        {"iron", {0.6f, 0.62f, 0.66f, 1}},     {"gold", {0.96f, 0.78f, 0.24f, 1}},
        {"silver", {0.85f, 0.87f, 0.9f, 1}},   {"bronze", {0.8f, 0.5f, 0.25f, 1}},
        {"off", {0.55f, 0.57f, 0.62f, 0.85f}}, {"scout", {0.55f, 0.8f, 0.45f, 1}},
        {"mason", {0.75f, 0.75f, 0.8f, 1}},    {"lumberjack", {0.9f, 0.4f, 0.35f, 1}},
    };
    const std::string key = spriteKey(sprite);
    // Whole words only, as for icons: "gold" matches "arrow_gold" but not "arrow_golden", which
    // stays white.
    for (const Tint& t : Tints)
        if (hasWord(key, t.word)) return t.color;
    return {1, 1, 1, 1};
}

// "dot_small" and "DotSmall" both give 0.6, whereas "smaller" is another word and gives 1, as does
// an empty name.
float sizeForSprite(std::string_view sprite) {
    return hasWord(spriteKey(sprite), "small") ? 0.6f : 1.0f;
}

}  // namespace engine
