/*
 * Collects what processes cost: ended ones from the kernel's exit records, running ones from
 * /proc. start() looks up the taskstats family number, registers for exits on the configured CPUs
 * and only then launches the thread that runs receive(). That thread appends to exits_ under
 * mutex_, and mark(), since() and lost() read under the same lock. A caller takes a mark before
 * the work, asks since() for what was recorded after it, and can pass the result to Descendants()
 * to keep one process tree.
 */
#include "process_stats.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <linux/genetlink.h>
#include <linux/netlink.h>
#include <linux/taskstats.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace qzbench {

namespace {

struct Request {
    nlmsghdr header;
    genlmsghdr genl;
    char attributes[256];
};

// Sends one string attribute in a single datagram; false when the value does not fit or the kernel
// does not take the whole message.
bool Send(int fd, std::uint16_t type, std::uint8_t command, std::uint16_t attribute,
          const std::string &value) {
    Request r{};
    r.header.nlmsg_len = NLMSG_LENGTH(GENL_HDRLEN);
    r.header.nlmsg_type = type;
    r.header.nlmsg_flags = NLM_F_REQUEST;
    r.genl.cmd = command;
    r.genl.version = 1;
    auto *attr =
        reinterpret_cast<nlattr *>(reinterpret_cast<char *>(&r) + NLMSG_ALIGN(r.header.nlmsg_len));
    // The NUL travels with the value. "TASKSTATS" gives size 10 and nla_len 14, padded to 16, so
    // the message is 20 + 16 = 36 bytes long.
    const std::size_t size = value.size() + 1;
    if (size > sizeof r.attributes - NLA_HDRLEN)
        return false;
    attr->nla_type = attribute;
    attr->nla_len = static_cast<std::uint16_t>(NLA_HDRLEN + size);
    std::memcpy(reinterpret_cast<char *>(attr) + NLA_HDRLEN, value.c_str(), size);
    // The total counts the padding, which is zero because `r` was zero-initialised.
    r.header.nlmsg_len += NLA_ALIGN(attr->nla_len);
    // A zero nl_pid addresses the kernel itself.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    return sendto(fd, &r, r.header.nlmsg_len, 0, reinterpret_cast<sockaddr *>(&kernel),
                  sizeof kernel) == static_cast<ssize_t>(r.header.nlmsg_len);
}

// Calls `visit(type, data, size)` for each attribute in [data, data + size).
template <typename Visit> void Attributes(const char *data, std::size_t size, Visit visit) {
    while (size >= NLA_HDRLEN) {
        const auto *attr = reinterpret_cast<const nlattr *>(data);
        // A length below the header would wrap the size given to `visit`, and one above `size`
        // would read past the end, so either ends the walk.
        if (attr->nla_len < NLA_HDRLEN || attr->nla_len > size)
            return;
        // The mask strips the flag bits for nesting and byte order, so the type compares equal to
        // the plain constants.
        visit(attr->nla_type & NLA_TYPE_MASK, data + NLA_HDRLEN,
              static_cast<std::size_t>(attr->nla_len - NLA_HDRLEN));
        // Attributes start on 4-byte boundaries, but the last may come without padding: length 14
        // with 14 bytes left gives step 16. Returning then keeps the unsigned `size` from
        // wrapping.
        const std::size_t step = NLA_ALIGN(attr->nla_len);
        if (step >= size)
            return;
        data += step;
        size -= step;
    }
}

} // namespace

// The byte in the pipe ends receive(), and the join must precede the closes because the thread
// still polls these descriptors. When start() failed there is no thread, and descriptors never
// opened are still -1.
ExitRecorder::~ExitRecorder() {
    if (thread_.joinable()) {
        const char stop = 1;
        (void)!write(wake_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : {fd_, wake_[0], wake_[1]})
        if (fd >= 0)
            close(fd);
}

// Call at most once per object. After a failure the descriptors opened so far stay open until the
// destructor.
bool ExitRecorder::start() {
    fd_ = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_GENERIC);
    if (fd_ < 0 || pipe2(wake_, O_CLOEXEC) != 0) {
        error_ = std::string("no generic netlink socket: ") + std::strerror(errno);
        return false;
    }
    // Room for bursts of exits on a busy machine.
    const int room = 16 << 20;
    // The forced variant may exceed the system's limit but needs privilege; otherwise the ordinary
    // option asks for the same 16 MiB, subject to that limit.
    if (setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room) != 0)
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    sockaddr_nl self{};
    self.nl_family = AF_NETLINK;
    if (bind(fd_, reinterpret_cast<sockaddr *>(&self), sizeof self) != 0) {
        error_ = std::string("netlink bind: ") + std::strerror(errno);
        return false;
    }

    // The family number of taskstats.
    if (!Send(fd_, GENL_ID_CTRL, CTRL_CMD_GETFAMILY, CTRL_ATTR_FAMILY_NAME, TASKSTATS_GENL_NAME)) {
        error_ = "netlink send failed";
        return false;
    }
    std::vector<char> buffer(65536);
    const ssize_t n = recv(fd_, buffer.data(), buffer.size(), 0);
    if (n > 0) {
        const auto *header = reinterpret_cast<const nlmsghdr *>(buffer.data());
        if (NLMSG_OK(header, static_cast<unsigned>(n)) && header->nlmsg_type != NLMSG_ERROR) {
            const char *payload = static_cast<const char *>(NLMSG_DATA(header)) + GENL_HDRLEN;
            // Family numbers are handed out at run time, so the id is taken from the reply. A
            // missing or error reply leaves family_ at 0, which is tested below.
            Attributes(payload, header->nlmsg_len - NLMSG_LENGTH(GENL_HDRLEN),
                       [&](int type, const char *data, std::size_t size) {
                           if (type == CTRL_ATTR_FAMILY_ID && size >= 2)
                               std::memcpy(&family_, data, 2);
                       });
        }
    }
    if (family_ == 0) {
        error_ = "the kernel has no taskstats";
        return false;
    }
    // The CPU list is text: 8 configured CPUs give "0-7", and a failed sysconf gives "0-0".
    const long cpus = sysconf(_SC_NPROCESSORS_CONF);
    if (!Send(fd_, family_, TASKSTATS_CMD_GET, TASKSTATS_CMD_ATTR_REGISTER_CPUMASK,
              "0-" + std::to_string(cpus > 0 ? cpus - 1 : 0))) {
        error_ = "taskstats registration failed";
        return false;
    }
    // Started last, since receive() reads fd_, wake_ and family_ without a lock.
    thread_ = std::thread([this] { receive(); });
    return true;
}

void ExitRecorder::receive() {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        // Built anew each round, so after a timeout or EINTR both revents are 0 and the loop
        // simply waits again.
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {fd_, POLLIN, 0}};
        if (poll(fds, 2, 1000) < 0 && errno != EINTR)
            return;
        // Tested before the socket, so a stop request wins over records still queued.
        if (fds[0].revents != 0)
            return;
        if (fds[1].revents == 0)
            continue;
        // Must not block here, or the thread could miss the stop byte.
        const ssize_t n = recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n < 0) {
            // The socket buffer overflowed and messages were dropped. Each such error adds one to
            // lost_, however many messages it covers.
            if (errno == ENOBUFS) {
                std::lock_guard lock(mutex_);
                ++lost_;
            }
            continue;
        }
        std::vector<ProcessExit> got;
        auto left = static_cast<unsigned>(n);
        for (auto *header = reinterpret_cast<nlmsghdr *>(buffer.data()); NLMSG_OK(header, left);
             header = NLMSG_NEXT(header, left)) {
            if (header->nlmsg_type != family_)
                continue;
            const char *payload = static_cast<const char *>(NLMSG_DATA(header)) + GENL_HDRLEN;
            Attributes(payload, header->nlmsg_len - NLMSG_LENGTH(GENL_HDRLEN),
                       [&](int type, const char *data, std::size_t size) {
                           // One record per thread; a process's last thread also sends the
                           // sum of its threads, which would count them twice.
                           if (type != TASKSTATS_TYPE_AGGR_PID)
                               return;
                           // The aggregate is nested: its data is again a run of attributes, of
                           // which only the statistics are used.
                           Attributes(data, size, [&](int inner, const char *d, std::size_t s) {
                               if (inner != TASKSTATS_TYPE_STATS)
                                   return;
                               taskstats stats{};
                               // The structure grows with the kernel version. Copying the shorter
                               // of the two sizes leaves fields an older kernel lacks at zero and
                               // drops those a newer one adds.
                               std::memcpy(&stats, d, std::min(s, sizeof stats));
                               ProcessExit e;
                               e.pid = static_cast<pid_t>(stats.ac_pid);
                               e.ppid = static_cast<pid_t>(stats.ac_ppid);
                               // The process is known from version 12 on.
                               e.tgid =
                                   stats.version >= 12 ? static_cast<pid_t>(stats.ac_tgid) : e.pid;
                               e.command.assign(stats.ac_comm,
                                                strnlen(stats.ac_comm, sizeof stats.ac_comm));
                               // Threads of a process share one address space, so their peaks must
                               // not be added up, whereas their CPU times can be.
                               e.peakKb = stats.hiwater_rss;
                               e.cpuUs = stats.ac_utime + stats.ac_stime;
                               got.push_back(std::move(e));
                           });
                       });
        }
        // Taken once per datagram, after parsing, so readers wait only for the append.
        std::lock_guard lock(mutex_);
        exits_.insert(exits_.end(), got.begin(), got.end());
    }
}

// The mark is a plain count, and it stays valid because exits_ only grows.
std::size_t ExitRecorder::mark() {
    std::lock_guard lock(mutex_);
    return exits_.size();
}

// Returns a copy, usable without the lock; a mark beyond the end yields an empty list.
std::vector<ProcessExit> ExitRecorder::since(std::size_t mark) {
    std::lock_guard lock(mutex_);
    return {exits_.begin() + static_cast<std::ptrdiff_t>(std::min(mark, exits_.size())),
            exits_.end()};
}

int ExitRecorder::lost() {
    std::lock_guard lock(mutex_);
    return lost_;
}

// With root 10 and the records (pid 12, parent 11), (pid 11, parent 10), the first pass takes 11,
// the second 12, and the third finds nothing and stops. The root's own record is not included
// unless its parent belongs to the family.
std::vector<ProcessExit> Descendants(const std::vector<ProcessExit> &exits, pid_t root) {
    // A child ends before the parent that waits for it, so the family is found by repeating
    // the walk until it stops growing.
    std::set<pid_t> family{root};
    std::vector<bool> taken(exits.size(), false);
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < exits.size(); ++i)
            if (!taken[i] && family.contains(exits[i].ppid)) {
                taken[i] = true;
                family.insert(exits[i].pid);
                grew = true;
            }
    }
    std::vector<ProcessExit> out;
    // Collected in a separate walk so the result keeps the order of `exits`, not the order of
    // discovery.
    for (std::size_t i = 0; i < exits.size(); ++i)
        if (taken[i])
            out.push_back(exits[i]);
    return out;
}

// `ok` becomes true only once VmHWM was read, so a process that has gone gives zeros and false.
ProcessSample Sample(pid_t pid) {
    ProcessSample s;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which may hold spaces and parentheses.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return s;
    // Skips the parenthesis and the space after it, so the first word read is field 3.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    std::uint64_t utime = 0, stime = 0;
    // state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    const long ticks = sysconf(_SC_CLK_TCK);
    // Ticks to microseconds: 250 ticks at 100 per second are 2500000. Multiplying first keeps
    // fractions of a second.
    s.cpuUs = (utime + stime) * 1000000ull / static_cast<std::uint64_t>(ticks > 0 ? ticks : 100);
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) {
            // stoull skips the leading blanks and stops before the unit, so "  5120 kB" gives
            // 5120.
            s.peakKb = std::stoull(line.substr(6));
            s.ok = true;
        }
    return s;
}

bool ResetPeak(pid_t pid) {
    std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
    clear << "5";
    // Forces the write now; otherwise the text could sit in the stream's buffer and a refusal by
    // the kernel would not show in the result.
    clear.flush();
    return static_cast<bool>(clear);
}

} // namespace qzbench
