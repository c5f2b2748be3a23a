/*
 * Runs a work function in forked children and collects the text of each through a pipe of its own.
 * forkEach keeps up to `jobs` children going: start forks one, readUntilOneEnds gathers output
 * until a pipe reaches its end, then that child is reaped and its text stored under its item
 * number. Children may therefore finish in any order while the results keep item order.
 */
#include "app/fork_pool.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

namespace app {

namespace {

struct Child {
    int item = 0;
    pid_t pid = -1;
    int fd = -1;
    std::string text;
};

// A pipe may take only part of a long text, so each pass resumes after the bytes already written.
void writeAll(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Starts one child for `item`; false when the system refuses.
bool start(int item, const std::function<std::string(int)>& work, Child& c) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    // Text still buffered at the fork would be copied into the child and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        writeAll(fds[1], work(item));
        ::close(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent has closed its write end by now; were it still open, reading would never reach
    // end of file.
    c = Child{item, pid, fds[0], {}};
    return true;
}

// Reads what the running children wrote until one of them is done; returns its index.
std::size_t readUntilOneEnds(std::vector<Child>& running) {
    std::vector<pollfd> polls;
    for (const Child& c : running) polls.push_back({c.fd, POLLIN, 0});
    for (;;) {
        if (::poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        for (std::size_t i = 0; i < polls.size(); ++i) {
            // A child that wrote nothing shows up as a hang-up, and the read of 0 bytes then marks
            // its end.
            if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[8192];
            const ssize_t n = ::read(running[i].fd, buf, sizeof buf);
            if (n > 0) {
                running[i].text.append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                return i;
            }
        }
    }
}

}  // namespace

std::vector<std::optional<std::string>> forkEach(int count, int jobs,
                                                 const std::function<std::string(int)>& work) {
    std::vector<std::optional<std::string>> out(static_cast<std::size_t>(std::max(count, 0)));
    std::vector<Child> running;
    int next = 0;
    jobs = std::max(jobs, 1);
    while (next < count || !running.empty()) {
        while (next < count && static_cast<int>(running.size()) < jobs) {
            Child c;
            if (!start(next, work, c)) {
                // No more processes for now: let a running one finish first, else give the item up
                // (running it here would change the state every other item starts from).
                if (!running.empty()) break;
                ++next;
                continue;
            }
            running.push_back(std::move(c));
            ++next;
        }
        if (running.empty()) continue;
        const std::size_t i = readUntilOneEnds(running);
        Child done = std::move(running[i]);
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        ::close(done.fd);
        int status = 0;
        while (::waitpid(done.pid, &status, 0) < 0 && errno == EINTR) {
        }
        // The text of a child that was killed or exited with an error is dropped, even if part of
        // it arrived, and its slot stays nullopt.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            out[static_cast<std::size_t>(done.item)] = std::move(done.text);
    }
    return out;
}

int defaultJobs() {
    // hardware_concurrency may return 0 when the number of cores is unknown.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace app
