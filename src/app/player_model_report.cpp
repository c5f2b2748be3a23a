/*
 * Folds the results of a level's model runs into averages and counts, and formats them as a
 * Markdown report. Data goes one way: runs become a summary, a summary becomes a table row, and
 * the finished table goes under the explanatory prose. Nothing is kept between calls. The folding
 * leaves the steady-pace fields at their defaults, so they have to be filled in separately before
 * the row is made, or that column shows a dash.
 */
#include "app/player_model_report.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace app {

// Each average has its own divisor, because a run counts only where its figure means something:
// lava gaps over runs that measured one, arrows over wins, stuck height over losses. An empty list
// gives zeros throughout.
PlayerModelSummary summarise(const std::vector<PlayerRun>& runs) {
    PlayerModelSummary s;
    s.runs = static_cast<int>(runs.size());
    double lavaSum = 0, arrowsSum = 0, neededSum = 0, stuckSum = 0, offsetSum = 0;
    int lavaCount = 0, lost = 0, neededCount = 0;
    // Starts at infinity so that the first measured gap replaces it; the default 0 would beat
    // every positive gap.
    s.closestLavaLeast = std::numeric_limits<double>::infinity();
    for (const PlayerRun& r : runs) {
        // The gap stays infinite when a run took no first hold or the level has no lava. One such
        // run would make the whole mean infinite.
        if (std::isfinite(r.closestLava)) {
            lavaSum += r.closestLava;
            ++lavaCount;
            s.closestLavaLeast = std::min(s.closestLavaLeast, r.closestLava);
        }
        if (r.trapped) ++s.traps;
        s.missesInARow = std::max(s.missesInARow, r.missesInARow);
        offsetSum += r.ringOffset;
        if (r.won && r.error.empty()) {
            ++s.wins;
            arrowsSum += r.arrowsLeft;
            // Shot arrows are the allowance less those left (a pick-up raises both).
            if (r.allowance > 0) {
                // The cast keeps this from being an integer division, which would give 0 for any
                // win with arrows left. With an allowance of 10 and 4 left, the share is 6 / 10 =
                // 0.6.
                neededSum += static_cast<double>(r.allowance - r.arrowsLeft) / r.allowance;
                ++neededCount;
            }
            continue;
        }
        ++lost;
        stuckSum += r.height;
        // A run that could not be played returns early with its cause still None, so the error is
        // checked first.
        const StuckCause cause = r.error.empty() ? r.cause : StuckCause::Timeout;
        switch (cause) {
            case StuckCause::Arrows:
                ++s.byArrows;
                break;
            case StuckCause::Lava:
                ++s.byLava;
                break;
            case StuckCause::Fell:
                ++s.byFall;
                break;
            case StuckCause::Trapped:
                ++s.byTrap;
                break;
            // None shares the timeout count so that the five causes add up to the lost runs.
            case StuckCause::None:
            case StuckCause::Timeout:
                ++s.byTimeout;
                break;
        }
    }
    s.closestLavaMean = lavaCount ? lavaSum / lavaCount : 0;
    // Without a measured gap the least is still infinite; 0 matches the mean.
    if (!lavaCount) s.closestLavaLeast = 0;
    s.arrowsLeftAtWin = s.wins ? arrowsSum / s.wins : 0;
    s.arrowsNeeded = neededCount ? neededSum / neededCount : 0;
    s.stuckHeight = lost ? stuckSum / lost : 0;
    // A mean of per-run means: a run of 3 shots weighs as much as one of 12.
    s.ringOffset = s.runs ? offsetSum / s.runs : 0;
    return s;
}

std::string playerModelHead() {
    // The heading, the divider and playerModelRow must keep the same eleven columns in the same
    // order.
    return "| Level | Runs | Win rate | Lava closest (m, mean / least) | Arrows left at win | Arrows needed "
           "/ "
           "allowance | Stuck at (m) | "
           "Stuck by (arrows / lava / fell / trapped) | Misses in a row (most) | Traps | Steady pace: lava "
           "closest (m) |\n"
           "|---|---|---|---|---|---|---|---|---|---|---|\n";
}

std::string playerModelRow(const LevelFacts& f, const PlayerModelSummary& s) {
    const int lost = s.runs - s.wins;
    // A dash marks a figure with no runs behind it, to tell it from a real 0.
    const std::string rate = s.runs ? fmt::format("{:.0f} %", 100.0 * s.wins / s.runs) : "–";
    const std::string arrows = s.wins ? fmt::format("{:.1f}", s.arrowsLeftAtWin) : "–";
    const std::string needed = s.wins ? fmt::format("{:.2f}", s.arrowsNeeded) : "–";
    const std::string stuck = lost ? fmt::format("{:.1f}", s.stuckHeight) : "–";
    std::string causes =
        lost ? fmt::format("{} / {} / {} / {}", s.byArrows, s.byLava, s.byFall, s.byTrap) : "–";
    // A timeout implies a lost run, so the four counts are already there to append to, as in "3 /
    // 1 / 0 / 2 (+1 unfinished)" for 7 lost runs.
    if (s.byTimeout) causes += fmt::format(" (+{} unfinished)", s.byTimeout);
    const std::string steady =
        !s.steadyPlayed ? "–"
                        : fmt::format("{:.1f} (hands at {:.1f}), last {:.1f}{}", s.steadyClosestLava,
                                      s.steadyClosestAt, s.steadyLastGap, s.steadyWon ? "" : " (lost)");
    return fmt::format("| {} | {} | {} | {:.1f} / {:.1f} | {} | {} | {} | {} | {} | {} | {} |\n", f.name,
                       s.runs, rate, s.closestLavaMean, s.closestLavaLeast, arrows, needed, stuck, causes,
                       s.missesInARow, s.traps, steady);
}

std::string playerModelDocument(const std::string& table, int runs) {
    // The habits are printed from the constants the model plays with, so the prose follows a
    // change to them. Arguments fill the placeholders by position, `runs` twice. The table is
    // appended after formatting, so braces in it are not read as placeholders, and the blank line
    // ending the prose lets Markdown see the table.
    return fmt::format(
               "# Levels as a new player plays them\n\n"
               "Written by `holdfast solve --player-model --all --runs {} --report docs/player-model.md`.\n"
               "The player model plays each level {} times, each run with a seed of its own (its own random\n"
               "generator, never the game's). After the climber hangs still and a reaction of {:g} s it "
               "picks a\n"
               "spot {:g} m (± {:g} m) above the hands and {:g}–{:g} m to a side, inside the wall and off "
               "the\n"
               "metal plates, misses it by a finger error ({:g} m standard deviation on each axis) and "
               "drags\n"
               "until the landing ring sits there; the lava rises all the while.\n\n"
               "Per level: the share of runs won; the lava's closest approach to the hands from the first "
               "hold\n"
               "on (per run, then the mean and the closest of all runs); the arrows left at a win (mean) and "
               "the\n"
               "arrows shot over the level's allowance with the pick-ups' arrows counted (the won runs' "
               "mean); for\n"
               "the lost runs the height of the last hold (mean) and what ended them: out of arrows, the "
               "lava,\n"
               "a fall (a leap beyond reach, or an arrow into the climber) or a trap; the longest row of "
               "shots\n"
               "that reached no hold in any run. A trap is a position from which no aim of the crossbow's\n"
               "whole range gives a hold while arrows remain; Traps counts the runs that met one.\n\n"
               "Steady pace: the climb of the level's solution (`data/levels/solutions/`) retimed to one "
               "hold\n"
               "every {:g} s from its first, against the lava of the solution's own game: the smallest gap\n"
               "between the hands and the lava as the climber leaves a hold, the hands' height there, and "
               "the\n"
               "gap leaving the last hold before the win (\"lost\": the solution did not win as "
               "written).\n\n",
               runs, runs, Habits.reaction, Habits.up, Habits.upSpread, Habits.sideMin, Habits.sideMax,
               Habits.fingerError, Habits.steadyInterval) +
           table;
}

}  // namespace app
