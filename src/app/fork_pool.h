// Work run in forked copies of this process: each copy starts from the state the process is in (a
// running game included) and hands back a text. The solver tries many shots from one saved moment this
// way without disturbing it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// Runs work(0) ... work(count - 1), each in a forked child, at most `jobs` at once, and returns their
/// texts in item order. An item whose child died without answering gives nullopt. The children leave
/// with _exit: no destructor, no buffered output and no open file of this process is touched by them.
std::vector<std::optional<std::string>> forkEach(int count, int jobs,
                                                 const std::function<std::string(int)>& work);

/// The number of jobs to use when none was asked for: the machine's cores.
int defaultJobs();

}  // namespace app
