// Work run in forked copies of this process: each copy starts from the state the process is in (a
// running game included) and hands back a text. The solver tries many shots from one saved moment this
// way without disturbing it.
#pragma once

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace app {

/// Runs work(0) ... work(count - 1), each in a forked child, at most `jobs` at once, and returns their
/// texts in item order. An item whose child died without answering gives nullopt. The children leave
/// with _exit: no destructor, no buffered output and no open file of this process is touched by them.
std::vector<std::optional<std::string>> forkEach(int count, int jobs,
                                                 const std::function<std::string(int)>& work);

/// A child's answer as its bytes: the parent is the same program, so plain values need no text form.
template <class T>
std::string packed(const std::vector<T>& values) {
    static_assert(std::is_trivially_copyable_v<T>);
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}
/// The values packed() wrote (a torn answer loses its incomplete last value).
template <class T>
std::vector<T> unpacked(const std::string& bytes) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::vector<T> out(bytes.size() / sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

/// The number of jobs to use when none was asked for: the machine's cores.
int defaultJobs();

}  // namespace app
