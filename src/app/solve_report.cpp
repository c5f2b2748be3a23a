/*
 * Reads a level's measurements out of the design data and lays them out, with what the solver
 * achieved, as a Markdown table. levelFacts gets the template's name through levelNames, then
 * takes the arrow allowance from the template's root and the wall, plates and lava from its direct
 * children. A template it cannot use gives an empty result and a message in error. The caller
 * joins tableHead with a tableRow per level, and levelsDocument puts the explanation in front.
 */
#include "app/solve_report.h"

#include <fmt/format.h>

namespace app {

namespace {

using Json = engine::Json;

// Returns a pointer into object itself, so it is valid only while that JSON lives. The first
// component of the type that has fields wins; null means there is none.
const Json* componentOf(const Json& object, std::string_view type) {
    if (!object.is_object() || !object.contains("components")) return nullptr;
    for (const Json& c : object["components"])
        if (c.value("type", "") == type && c.contains("fields")) return &c["fields"];
    return nullptr;
}

double number(const Json* fields, const char* key) {
    return fields && fields->contains(key) && (*fields)[key].is_number() ? (*fields)[key].get<double>() : 0;
}

// x and y of a scale written as [x, y, z] or as one number.
std::pair<double, double> scaleXY(const Json& object) {
    // A missing scale, or one of another shape, counts as 1 on both axes; [2, 0.5, 1] gives 2 and
    // 0.5.
    if (!object.contains("scale")) return {1, 1};
    const Json& s = object["scale"];
    if (s.is_number()) return {s.get<double>(), s.get<double>()};
    if (s.is_array() && s.size() == 3) return {s[0].get<double>(), s[1].get<double>()};
    return {1, 1};
}

}  // namespace

std::vector<std::string> levelNames(const engine::DataSet& data, std::string& error) {
    std::vector<std::string> out;
    const engine::DataEntry* game = data.findAsset("GameData");
    const Json* value = game ? game->value : nullptr;
    // The asset's content may sit directly in the entry or one step deeper under "value"; both
    // forms are accepted.
    if (value && value->contains("value")) value = &(*value)["value"];
    if (!value || !value->contains("Levels") || !(*value)["Levels"].is_array() ||
        (*value)["Levels"].empty()) {
        error = "the data has no GameData asset with a list of Levels";
        return out;
    }
    for (const Json& l : (*value)["Levels"])
        if (l.is_string()) out.push_back(l.get<std::string>());
    return out;
}

std::optional<LevelFacts> levelFacts(const engine::DataSet& data, int level, std::string& error) {
    const std::vector<std::string> names = levelNames(data, error);
    if (names.empty()) return std::nullopt;
    LevelFacts f;
    f.level = level;
    // Stored levels count from 1 and wrap: with 10 names, level 11 gives (11 - 1) % 10 = 0, the
    // first name again.
    f.name = names[static_cast<std::size_t>(level - 1) % names.size()];
    const engine::DataEntry* entry = data.findTemplate(f.name);
    if (!entry || !entry->value) {
        error = "no level template \"" + f.name + "\"";
        return std::nullopt;
    }
    const Json& root = *entry->value;
    const Json* info = componentOf(root, "LevelInfo");
    if (!info || !info->contains("arrowCount")) {
        error = entry->file->display + ":" + entry->pointer + ": expected a LevelInfo with an arrowCount";
        return std::nullopt;
    }
    f.allowance = (*info)["arrowCount"].get<int>();
    // Needed because wallWidth and wallHeight start at 0, which alone would not tell a missing
    // wall from a measured one.
    bool wall = false;
    for (const Json& child : root.value("children", Json::array())) {
        const std::string name = child.value("name", "");
        if (name == "Wall") {
            if (const Json* box = componentOf(child, "BoxCollider"); box && box->contains("size")) {
                f.wallWidth = (*box)["size"][0].get<double>();
                f.wallHeight = (*box)["size"][1].get<double>();
                wall = true;
            }
        } else if (child.value("template", "") == "Metal Plate") {
            const auto [sx, sy] = scaleXY(child);
            ++f.plates;
            // Areas add up over the plates: one scaled [2, 1, 1] adds 1.5 × 2 × 1.5 × 1 = 4.5.
            f.plateArea += 1.5 * sx * 1.5 * sy;
        } else if (const Json* lava = componentOf(child, "Lava")) {
            f.lavaStart = number(lava, "startSpeed");
            f.lavaEnd = number(lava, "endSpeed");
        }
    }
    if (!wall) {
        error = entry->file->display + ":" + entry->pointer +
                ": expected a child \"Wall\" with a BoxCollider size";
        return std::nullopt;
    }
    return f;
}

// The ten columns here must match the order and number of cells in both branches of tableRow.
std::string tableHead() {
    return "| Level | Wall (m, high × wide) | Metal plates (m²) | Lava (m/s, start → end) | Allowance | "
           "Shots "
           "needed | Needed / allowance | Robustness | Time to win (s) | Picture |\n"
           "|---|---|---|---|---|---|---|---|---|---|\n";
}

std::string tableRow(const LevelFacts& f, const LevelSolved& s) {
    // Drawn by scripts/level-pictures.py from the solution's own play.
    const std::string picture = fmt::format("[level_{0:02d}.svg](levels/level_{0:02d}.svg)", f.level);
    const std::string plates = f.plates ? fmt::format("{} ({:.1f})", f.plates, f.plateArea) : "none";
    // The dashes fill the ratio, robustness and time cells, so that the picture stays in the last
    // column.
    if (!s.won)
        return fmt::format("| {} | {:g} × {:g} | {} | {:.2f} → {:.2f} | {} | not won | – | – | – | {} |\n",
                           f.name, f.wallHeight, f.wallWidth, plates, f.lavaStart, f.lavaEnd, f.allowance,
                           picture);
    // The cast avoids integer division: 7 shots of 10 print as 0.70, not 0.
    return fmt::format(
        "| {} | {:g} × {:g} | {} | {:.2f} → {:.2f} | {} | {} | {:.2f} | {:.2f} | {:.1f} | {} |\n", f.name,
        f.wallHeight, f.wallWidth, plates, f.lavaStart, f.lavaEnd, f.allowance, s.shots,
        static_cast<double>(s.shots) / f.allowance, s.robustness, s.time, picture);
}

// The table goes last, after a blank line that sets it apart from the paragraph in Markdown.
std::string levelsDocument(const std::string& table) {
    return "# Levels\n\n"
           "Written by `holdfast solve --all --report docs/levels.md` (the level scripts test checks that it "
           "is in\n"
           "step with the data and with the scripts in `data/levels/solutions/`). Per level: the wall, the "
           "metal\n"
           "plates on it (count and front area), how fast the lava rises, the arrow allowance "
           "(`arrowCount`),\n"
           "the shots the solver needed to win, the share of nearby aims (one swipe step either way on each\n"
           "axis, a few pixels of the finger) that still reach a hold, averaged over its shots, and the "
           "game\n"
           "time until the won panel, and a picture of the level (the wall, its plates, the holds the "
           "solution\n"
           "made, the climb and the lava at the win: `scripts/level-pictures.py "
           "build/release/src/app/holdfast\n"
           "docs/levels`). How a new player fares on each level: docs/player-model.md.\n\n" +
           table;
}

}  // namespace app
