#include "app/fork_pool.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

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

// The ends of servers' channels this process holds (its own, when it is one, and those of the servers
// it started). A child closes them first: a copy that kept a server's channel open would hide that
// server's death from the one waiting for its answer, and keep it alive once its asker closed it.
std::vector<int>& channelEnds() {
    static std::vector<int> ends;
    return ends;
}

void forgetEnd(int fd) {
    std::vector<int>& ends = channelEnds();
    ends.erase(std::remove(ends.begin(), ends.end(), fd), ends.end());
}

// The servers this process started and has not closed yet.
std::vector<ForkedServer*>& startedServers() {
    static std::vector<ForkedServer*> servers;
    return servers;
}

// In a new child: lets go of every channel end the parent held (the parent's servers are not its own).
void leaveParentChannels() {
    for (int fd : channelEnds()) ::close(fd);
    channelEnds().clear();
    startedServers().clear();
}

bool readAll(int fd, char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One message of a server's channel (a socket, so that a write to a server that died fails instead of
// raising SIGPIPE): its length, then its bytes.
bool writeMessage(int fd, const std::string& s) {
    const std::uint64_t size = s.size();
    const std::string message = std::string(reinterpret_cast<const char*>(&size), sizeof size) + s;
    std::size_t done = 0;
    while (done < message.size()) {
        const ssize_t n = ::send(fd, message.data() + done, message.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> readMessage(int fd) {
    std::uint64_t size = 0;
    if (!readAll(fd, reinterpret_cast<char*>(&size), sizeof size)) return std::nullopt;
    std::string s(size, '\0');
    if (!readAll(fd, s.data(), s.size())) return std::nullopt;
    return s;
}

// Starts one child for `item`; false when the system refuses.
bool start(int item, const std::function<std::string(int)>& work, Child& c) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        leaveParentChannels();
        ::close(fds[0]);
        writeAll(fds[1], work(item));
        ::close(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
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

// A child that has answered and may still be leaving (its memory being given back): the next child
// starts meanwhile, and whether it ended well is collected afterwards.
struct Leaving {
    int item = 0;
    pid_t pid = -1;
    std::string text;
};

// Keeps the answers of the children that have left with status 0 and forgets every child that has left;
// `wait`: waits for them all.
void collect(std::vector<Leaving>& leaving, bool wait, std::vector<std::optional<std::string>>& out) {
    std::erase_if(leaving, [&](Leaving& l) {
        int status = 0;
        pid_t r;
        while ((r = ::waitpid(l.pid, &status, wait ? 0 : WNOHANG)) < 0 && errno == EINTR) {
        }
        if (r == 0) return false;
        if (r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            out[static_cast<std::size_t>(l.item)] = std::move(l.text);
        return true;
    });
}

}  // namespace

std::vector<std::optional<std::string>> forkEach(int count, int jobs,
                                                 const std::function<std::string(int)>& work) {
    std::vector<std::optional<std::string>> out(static_cast<std::size_t>(std::max(count, 0)));
    std::vector<Child> running;
    std::vector<Leaving> leaving;
    int next = 0;
    jobs = std::max(jobs, 1);
    while (next < count || !running.empty()) {
        while (next < count && static_cast<int>(running.size()) < jobs) {
            Child c;
            if (!start(next, work, c)) {
                // No more processes for now: let the leaving ones go, or a running one finish first, else
                // give the item up (running it here would change the state every other item starts from).
                if (!leaving.empty()) {
                    collect(leaving, true, out);
                    continue;
                }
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
        leaving.push_back({done.item, done.pid, std::move(done.text)});
        collect(leaving, false, out);
    }
    collect(leaving, true, out);
    return out;
}

ForkedServer::~ForkedServer() {
    close();
}

bool ForkedServer::start(const std::function<std::string(const std::string&)>& serve) {
    close();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return false;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return false;
    }
    if (pid == 0) {
        leaveParentChannels();
        ::close(ends[0]);
        channelEnds() = {ends[1]};
        while (const std::optional<std::string> request = readMessage(ends[1]))
            if (!writeMessage(ends[1], serve(*request))) break;
        // Closed: the servers it started go first, so that every copy is waited for by its parent.
        while (!startedServers().empty()) startedServers().back()->close();
        ::_exit(0);
    }
    ::close(ends[1]);
    m_pid = pid;
    m_channel = ends[0];
    channelEnds().push_back(m_channel);
    startedServers().push_back(this);
    return true;
}

std::optional<std::string> ForkedServer::ask(const std::string& request) {
    if (!running()) return std::nullopt;
    std::optional<std::string> answer;
    if (writeMessage(m_channel, request)) answer = readMessage(m_channel);
    if (!answer) close();
    return answer;
}

void ForkedServer::close() {
    if (!running()) return;
    forgetEnd(m_channel);
    std::vector<ForkedServer*>& started = startedServers();
    started.erase(std::remove(started.begin(), started.end(), this), started.end());
    ::close(m_channel);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = m_channel = -1;
}

int defaultJobs() {
    // hardware_concurrency may return 0 when the number of cores is unknown.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace app
