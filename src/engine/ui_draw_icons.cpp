// Sprite names to icon glyphs. Fork Awesome keeps the classic icon code points.
#include <cctype>
#include <string>

#include "engine/ui_draw.h"

namespace engine {

// Finds the icon for a sprite name in two steps: the name is first normalised to lower-case words
// joined by underscores, then a fixed word table is searched for in it. The first table entry that
// occurs as a whole word wins, wherever it stands in the name, so table order decides between
// several words: "shop_coin" gives 0xf111, because coin is listed before shop. A name without a
// listed word, or an empty one, gives an empty result.
std::optional<std::uint32_t> iconForSprite(std::string_view sprite) {
    struct Icon {
        std::string_view word;
        std::uint32_t codePoint;
    };
    // Longer, more specific words first: "volume_off" must not match "volume".
    static constexpr Icon Icons[] = {
        {"volume_off", 0xf026}, {"sound_off", 0xf026}, {"mute", 0xf026},         {"vibration_off", 0xf10b},
        {"volume", 0xf028},     {"sound", 0xf028},     {"music", 0xf001},        {"vibration", 0xf10b},
        {"vibrate", 0xf10b},    {"coin", 0xf111},      {"money", 0xf0d6},        {"gem", 0xf219},
        {"diamond", 0xf219},    {"star", 0xf005},      {"heart", 0xf004},        {"settings", 0xf013},
        {"cog", 0xf013},        {"gear", 0xf013},      {"shop", 0xf07a},         {"cart", 0xf07a},
        {"store", 0xf07a},      {"close", 0xf00d},     {"cross", 0xf00d},        {"times", 0xf00d},
        {"check", 0xf00c},      {"tick", 0xf00c},      {"lock", 0xf023},         {"trophy", 0xf091},
        {"crown", 0xf091},      {"pause", 0xf04c},     {"play", 0xf04b},         {"restart", 0xf01e},
        {"retry", 0xf01e},      {"replay", 0xf01e},    {"refresh", 0xf021},      {"home", 0xf015},
        {"gift", 0xf06b},       {"bolt", 0xf0e7},      {"lightning", 0xf0e7},    {"shield", 0xf132},
        {"magnet", 0xf076},     {"arrow_up", 0xf062},  {"arrow_left", 0xf060},   {"arrow_right", 0xf061},
        {"back", 0xf053},       {"next", 0xf054},      {"video", 0xf03d},        {"ads", 0xf03d},
        {"no_ads", 0xf05e},     {"bell", 0xf0f3},      {"notification", 0xf0f3}, {"fire", 0xf06d},
        {"lava", 0xf06d},       {"flag", 0xf024},      {"finish", 0xf11e},       {"hand", 0xf25a},
        {"finger", 0xf25a},     {"swipe", 0xf25a},     {"like", 0xf164},         {"thumb", 0xf164},
        {"info", 0xf129},       {"question", 0xf128},  {"help", 0xf128},         {"user", 0xf007},
        {"skin", 0xf007},       {"crossbow", 0xf05b},  {"target", 0xf05b},       {"arrow", 0xf062},
        {"level", 0xf080},      {"share", 0xf1e0},     {"rate", 0xf005},         {"plus", 0xf067},
        {"minus", 0xf068},
    };
    // "IconCoin", "icon-coin" and "icon coin" all read as "icon_coin".
    std::string key;
    for (std::size_t i = 0; i < sprite.size(); ++i) {
        // The cctype functions are undefined for negative values, so each byte goes through
        // unsigned char first.
        const unsigned char c = static_cast<unsigned char>(sprite[i]);
        // Looks back at the original name, not at key, and splits only where lower case turns to
        // upper: "HUDCoin" becomes "hudcoin", in which coin is not found.
        if (std::isupper(c) && i > 0 && std::islower(static_cast<unsigned char>(sprite[i - 1]))) key += '_';
        key += c == '-' || c == ' ' ? '_' : char(std::tolower(c));
    }
    // A word counts only as a whole part of the name ("back" is not in "background"), plurals allowed.
    auto boundary = [&](std::size_t at) {
        // The name's end and a digit also close a word, so "coin2" and "coins" both match coin,
        // while "starship" fails star because its second s is followed by h.
        return at >= key.size() || key[at] == '_' || std::isdigit(static_cast<unsigned char>(key[at])) ||
               (key[at] == 's' && (at + 1 >= key.size() || key[at + 1] == '_'));
    };
    for (const Icon& icon : Icons) {
        // Keeps looking after a failed hit: in "background_back" the back at 0 is followed by g,
        // but the one at 11 ends the name and matches.
        for (std::size_t at = key.find(icon.word); at != std::string::npos; at = key.find(icon.word, at + 1))
            if ((at == 0 || key[at - 1] == '_') && boundary(at + icon.word.size())) return icon.codePoint;
    }
    return std::nullopt;
}

}  // namespace engine
