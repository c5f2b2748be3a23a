// The search keeps one game at the moment the climber first waits for a shot, and a forked copy of it
// standing at each hold of the climb it follows (each made from the one before by playing the shot
// between them). To try shots from a hold, its copy forks once per try: every try starts from exactly the
// same state and costs only its own frames. Greedy by height, with
// backtracking to the next best hold when a climb leads nowhere; ties go to the earlier try, so one seed
// always gives the same shots.
#include "app/level_solver.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/fork_pool.h"
#include "app/play_session.h"

namespace app {

namespace {

using Json = nlohmann::json;

// The coarse aims tried from each hold: swipe frames sideways and up.
constexpr int Sides[] = {-30, -20, -12, -6, -2, 0, 2, 6, 12, 20, 30};
constexpr int Ups[] = {-15, -8, -3, 0, 3, 8, 15};
// The best tries of a hold whose neighbours are tried too; they are the holds the search may go on from.
constexpr std::size_t Refined = 4;
// Holds closer than this (metres, on both axes) count as the same hold: the search goes on from one.
constexpr double SameHold = 0.2;
// Frames a try may take until the climber waits again (slow motion stretches a climb).
constexpr int TryFrames = 1800;
// Frames from the start click until the climber first waits.
constexpr int StartFrames = 600;
// A climb must raise the hands at least this much (metres) to count as reaching a hold.
constexpr double MinGain = 0.05;
// How much a fully forgiving shot is worth against height, in metres.
constexpr double RobustnessWeight = 0.6;

enum class Kind { Won, Climbed, Missed, Lost };

struct Outcome {
    Kind kind = Kind::Lost;
    int frame = 0;  // when the climber waited again (or the level was won or lost)
    double time = 0;
    double height = 0;
    double x = 0;  // the hands' side position
};

bool reachesHold(const Outcome& o) {
    return o.kind == Kind::Won || o.kind == Kind::Climbed;
}

// A moment the search can shoot from: the shots that led there and the state they left.
struct Node {
    std::vector<TimedShot> shots;
    std::vector<double> robustness;
    Outcome at;
};

// A try from a node: its shot, what happened, how forgiving it is.
struct Child {
    Shot shot;
    Outcome out;
    double robustness = 0;
    double score = 0;
};

// Plays one shot from the session's current moment to its end. Runs in a forked copy.
Outcome playShot(PlaySession& s, const TimedShot& shot, double fromHeight) {
    s.shoot(shot);
    const int released = shot.frame + shotFrames(shot.shot) + 1;
    for (int i = 0; i < TryFrames; ++i) {
        const PlayState& st = s.step();
        Outcome o{Kind::Lost, st.frame, st.time, st.hands.y, st.hands.x};
        if (st.won) return {Kind::Won, st.frame, st.time, st.hands.y, st.hands.x};
        if (st.over || st.dead) return o;
        if (st.frame > released && waitingForShot(st)) {
            o.kind = st.hands.y > fromHeight + MinGain ? Kind::Climbed : Kind::Missed;
            return o;
        }
    }
    return {Kind::Lost, s.state().frame, s.state().time, s.state().hands.y, s.state().hands.x};
}

// Plays each shot in its own copy of the session, `jobs` at once.
std::vector<Outcome> playShots(PlaySession& s, int frame, const std::vector<Shot>& shots, double fromHeight,
                               int jobs) {
    const auto answers = forkEach(static_cast<int>(shots.size()), jobs, [&](int i) {
        return packed(
            std::vector<Outcome>{playShot(s, {frame, shots[static_cast<std::size_t>(i)]}, fromHeight)});
    });
    std::vector<Outcome> out;
    for (const auto& a : answers) {
        const std::vector<Outcome> o = a ? unpacked<Outcome>(*a) : std::vector<Outcome>{};
        out.push_back(o.size() == 1 ? o[0] : Outcome{});
    }
    return out;
}

double score(const Child& c) {
    if (c.out.kind == Kind::Won) return 1000 + c.robustness - c.out.time * 0.001;
    // Higher first; among equal climbs the more forgiving, then the quicker and the shorter swipe.
    return c.out.height + RobustnessWeight * c.robustness - 0.01 * c.out.time - 0.01 * shotFrames(c.shot);
}

// Tries the aims from `node` (reached in `s`, which stands at that moment): the coarse grid, then the
// neighbours of the best. Returns the best tries, best first.
std::vector<Child> expand(PlaySession& s, const Node& node, int jobs, int& played) {
    const int frame = node.at.frame + 1;
    std::vector<Shot> grid;
    for (int up : Ups)
        for (int side : Sides) grid.push_back({side, up});
    std::vector<Outcome> outs = playShots(s, frame, grid, node.at.height, jobs);
    std::map<std::pair<int, int>, Outcome> known;
    for (std::size_t i = 0; i < grid.size(); ++i) known[{grid[i].side, grid[i].up}] = outs[i];

    std::vector<Child> best;
    for (std::size_t i = 0; i < grid.size(); ++i)
        if (reachesHold(outs[i])) best.push_back({grid[i], outs[i], 0, 0});
    std::stable_sort(best.begin(), best.end(), [](const Child& a, const Child& b) {
        const double sa = a.out.kind == Kind::Won ? 1e9 - a.out.time : a.out.height;
        const double sb = b.out.kind == Kind::Won ? 1e9 - b.out.time : b.out.height;
        return sa > sb;
    });
    // Distinct holds only: aims that end on the same hold (the pitch at its limit, say) are one choice.
    std::vector<Child> distinct;
    for (const Child& c : best) {
        const bool seen = std::any_of(distinct.begin(), distinct.end(), [&](const Child& d) {
            return std::abs(d.out.height - c.out.height) < SameHold && std::abs(d.out.x - c.out.x) < SameHold;
        });
        if (!seen && distinct.size() < Refined) distinct.push_back(c);
    }
    best = std::move(distinct);

    // One step either way on each axis: a hand's slip of a few pixels on the screen.
    auto neighbours = [](Shot c) {
        std::vector<Shot> n;
        for (int du = -1; du <= 1; ++du)
            for (int ds = -1; ds <= 1; ++ds)
                if (ds || du) n.push_back({c.side + ds, c.up + du});
        return n;
    };
    std::vector<Shot> more;
    for (const Child& c : best)
        for (Shot n : neighbours(c.shot))
            if (!known.count({n.side, n.up}) && std::find(more.begin(), more.end(), n) == more.end())
                more.push_back(n);
    const std::vector<Outcome> moreOuts = playShots(s, frame, more, node.at.height, jobs);
    for (std::size_t i = 0; i < more.size(); ++i) known[{more[i].side, more[i].up}] = moreOuts[i];
    played = static_cast<int>(grid.size() + more.size());
    for (Child& c : best) {
        int ok = 0, all = 0;
        for (Shot n : neighbours(c.shot)) {
            ++all;
            if (reachesHold(known[{n.side, n.up}])) ++ok;
        }
        c.robustness = static_cast<double>(ok) / all;
        c.score = score(c);
    }
    std::stable_sort(best.begin(), best.end(),
                     [](const Child& a, const Child& b) { return a.score > b.score; });
    return best;
}

// A request to the copies of the game that stand at the holds of the climb followed, one copy per hold:
// the copy at `depth` (0: the first hold, where the climber first waited) answers it, the ones above
// pass it on to the next.
struct Request {
    enum Op : char { Expand, Descend, Check, Drop };
    int depth = 0;
    Op op = Expand;
    TimedShot shot;  // Descend, Check: the shot that leads from the copy's hold to the next one
    Outcome at;      // where the copy stands (Expand), or where the shot must end (Descend, Check)
};

// Answers start with 'k' (then the payload) or 'e' (then what went wrong).
std::string failure(const std::string& why) {
    return "e" + why;
}

// What a copy of the game standing at a hold does with a request. `s` stands at the hold; `next` is the
// copy at the next hold, made by a Descend.
std::string serve(PlaySession& s, ForkedServer& next, int jobs, const std::string& message) {
    const std::vector<Request> got = unpacked<Request>(message);
    if (got.size() != 1) return failure("a copy of the game was sent a torn request");
    Request r = got[0];
    if (r.depth > 0) {
        --r.depth;
        const std::optional<std::string> answer = next.ask(packed(std::vector<Request>{r}));
        return answer ? *answer : failure("a copy of the game stopped without an answer");
    }
    switch (r.op) {
        case Request::Expand: {
            int played = 0;
            const std::vector<Child> children = expand(s, Node{{}, {}, r.at}, jobs, played);
            return "k" + packed(std::vector<int>{played}) + packed(children);
        }
        case Request::Descend: {
            // The next copy starts from this moment and plays the shot (answering the Check).
            if (!next.start([&s, &next, jobs](const std::string& m) { return serve(s, next, jobs, m); }))
                return failure("no copy of the game could be made");
            r.op = Request::Check;
            const std::optional<std::string> answer = next.ask(packed(std::vector<Request>{r}));
            return answer ? *answer : failure("a copy of the game stopped without an answer");
        }
        case Request::Check:
            s.shoot(r.shot);
            while (s.state().frame < r.at.frame) s.step();
            if (!waitingForShot(s.state()))
                return failure("the shot did not end where the search saw it end (frame " +
                               std::to_string(r.at.frame) + ")");
            return "k";
        case Request::Drop:
            next.close();
            return "k";
    }
    return failure("a copy of the game was sent an unknown request");
}

// The copies standing at the holds of the search's path, from the first hold on: the one at the first
// hold is forked from the start; each further one from the one before, after playing the shot between.
class HoldCopies {
  public:
    HoldCopies(PlaySession& start, int jobs) : m_start(start), m_jobs(jobs) {}

    // Keeps the copies of the first `count` holds only.
    void keep(std::size_t count) {
        if (m_count <= count) return;
        if (count == 0)
            m_first.close();
        else
            ask({static_cast<int>(count) - 1, Request::Drop, {}, {}});
        m_count = count;
    }

    // Makes the copy of the hold at `depth`, reached from the one before by `shot` ending `at`; needs
    // the copies of every hold before it. "" or what went wrong.
    std::string reach(std::size_t depth, const TimedShot& shot, const Outcome& at) {
        keep(depth);
        if (m_count < depth) return "the search lost a copy of the game";
        if (depth == 0) {
            if (!m_first.start([this](const std::string& m) { return serve(m_start, m_next, m_jobs, m); }))
                return "no copy of the game could be made";
        } else if (const std::string answer = ask({static_cast<int>(depth) - 1, Request::Descend, shot, at});
                   answer != "k") {
            return answer.empty() ? "a copy of the game stopped without an answer" : answer.substr(1);
        }
        m_count = depth + 1;
        return "";
    }
    std::size_t count() const { return m_count; }

    // The answer of the copy at the request's depth ("" when it died).
    std::string ask(const Request& r) {
        const std::optional<std::string> answer = m_first.ask(packed(std::vector<Request>{r}));
        if (!answer) m_count = 0;
        return answer ? *answer : "";
    }

  private:
    PlaySession& m_start;
    int m_jobs;
    ForkedServer m_first;
    ForkedServer m_next;  // in the copies: the copy at the next hold
    std::size_t m_count = 0;
};

// The whole search, in the process that holds the start.
Json search(const SolveConfig& config) {
    PlaySession s(config.dataDir, config.level, config.seed, config.workDir);
    if (s.start() != 0) return {{"error", "the game could not start"}};
    if (!s.runUntilReady(StartFrames)) return {{"error", "the climber never waited for a first shot"}};

    Node root;
    root.at = {Kind::Climbed, s.state().frame, s.state().time, s.state().hands.y, s.state().hands.x};
    struct Level {
        Node node;
        std::vector<Child> children;
        std::size_t next = 0;
        int played = -1;  // tries of its expansion (-1: not expanded yet)
    };
    std::vector<Level> stack;
    stack.push_back({root, {}, 0});
    HoldCopies copies(s, config.jobs);
    bool expanded = false;
    const int maxExpansions = 2 * config.allowance + 10;
    int expansions = 0, tries = 0;
    Node bestNode = root;
    while (!stack.empty()) {
        Level& top = stack.back();
        if (!expanded) {
            if (static_cast<int>(top.node.shots.size()) >= config.allowance || expansions >= maxExpansions) {
                stack.pop_back();
                copies.keep(stack.size());
                continue;
            }
            ++expansions;
            // A hold expanded again (after a climb from it ran out of shots) gives the same tries: they
            // all start from the same copy, untouched since.
            if (top.played < 0) {
                const std::size_t depth = stack.size() - 1;
                if (copies.count() <= depth) {
                    const TimedShot last = depth ? top.node.shots.back() : TimedShot{};
                    if (const std::string why = copies.reach(depth, last, top.node.at); !why.empty())
                        return {{"error", why}};
                }
                const std::string answer =
                    copies.ask({static_cast<int>(depth), Request::Expand, {}, top.node.at});
                if (answer.empty()) return {{"error", "a copy of the game stopped without an answer"}};
                if (answer[0] != 'k') return {{"error", answer.substr(1)}};
                const std::vector<int> played = unpacked<int>(answer.substr(1, sizeof(int)));
                top.children = unpacked<Child>(answer.substr(1 + sizeof(int)));
                top.played = played.empty() ? 0 : played[0];
            }
            tries += top.played;
            expanded = true;
        }
        if (top.next >= top.children.size()) {
            stack.pop_back();
            copies.keep(stack.size());
            continue;
        }
        const Child c = top.children[top.next++];
        Node n = top.node;
        n.shots.push_back({top.node.at.frame + 1, c.shot});
        n.robustness.push_back(c.robustness);
        n.at = c.out;
        if (n.at.height > bestNode.at.height || c.out.kind == Kind::Won) bestNode = n;
        if (config.progress) config.progress(static_cast<int>(n.shots.size()), n.at.height);
        if (c.out.kind == Kind::Won) break;
        stack.push_back({n, {}, 0});
        expanded = false;
    }
    Json shots = Json::array();
    for (std::size_t i = 0; i < bestNode.shots.size(); ++i) {
        const TimedShot& t = bestNode.shots[i];
        shots.push_back({t.frame, t.shot.side, t.shot.up, bestNode.robustness[i]});
    }
    return {{"won", bestNode.at.kind == Kind::Won},
            {"shots", shots},
            {"time", bestNode.at.time},
            {"frame", bestNode.at.frame},
            {"height", bestNode.at.height},
            {"tries", tries}};
}

}  // namespace

double meanRobustness(const SolveResult& r) {
    if (r.robustness.empty()) return 0;
    double sum = 0;
    for (double v : r.robustness) sum += v;
    return sum / static_cast<double>(r.robustness.size());
}

SolveResult solveLevel(const SolveConfig& config) {
    SolveResult r;
    const auto text = forkEach(1, 1, [&](int) { return search(config).dump(); })[0];
    if (!text) {
        r.error = "the search stopped without an answer";
        return r;
    }
    const Json j = Json::parse(*text);
    if (j.contains("error")) {
        r.error = j["error"].get<std::string>();
        return r;
    }
    r.won = j["won"].get<bool>();
    for (const Json& t : j["shots"]) {
        r.shots.push_back({t[0].get<int>(), {t[1].get<int>(), t[2].get<int>()}});
        r.robustness.push_back(t[3].get<double>());
    }
    r.time = j["time"].get<double>();
    r.wonFrame = j["frame"].get<int>();
    r.height = j["height"].get<double>();
    r.tries = j["tries"].get<int>();
    return r;
}

}  // namespace app
