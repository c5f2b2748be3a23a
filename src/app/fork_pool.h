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

/// A forked copy of this process that stays where it was made and answers requests one at a time until
/// it is closed: the solver keeps one standing at each hold of the climb it follows, so that trying the
/// next shots from there costs no replay. A copy started by a copy is reached through it.
class ForkedServer {
  public:
    ForkedServer() = default;
    ForkedServer(const ForkedServer&) = delete;
    ForkedServer& operator=(const ForkedServer&) = delete;
    /// Closes the copy: it sees the end of its requests and leaves (with _exit, as forkEach's children).
    ~ForkedServer();

    /// Forks the copy, which answers each request with `serve`; false when the system refuses.
    bool start(const std::function<std::string(const std::string&)>& serve);
    /// The copy's answer, or nullopt when it died (it is closed then).
    std::optional<std::string> ask(const std::string& request);
    bool running() const { return m_pid > 0; }
    void close();

  private:
    int m_pid = -1;
    int m_channel = -1;  // this side of the socket pair
};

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
