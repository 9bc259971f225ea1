/*
 * Receives print data on loopback connections and counts it on one thread. start() binds, listens
 * and learns the port before launching serve(), so port() is valid once it returns true. serve()
 * polls the wake pipe, the listener and the open connections together, and publishes its counts
 * through atomics that other threads read without a lock. The destructor writes to the pipe, joins
 * the thread and then closes what start() opened.
 */
#include "sink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace qzbench {

namespace {

// The last line of every job stream the filter writes.
constexpr std::string_view kJobEnd = "@PJL EOJ\n";

// Plain data: copies share the descriptors, and serve() closes them explicitly.
struct Connection {
    int fd = -1;
    std::string tail; // the end of the last read, for a marker split between two reads
    int dump = -1;
};

} // namespace

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Sink::~Sink() {
    if (thread_.joinable()) {
        const char stop = 1;
        (void)!write(wake_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0)
            close(fd);
}

bool Sink::start() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 || pipe2(wake_, O_CLOEXEC) != 0)
        return false;
    // The port stays 0, so the system picks a free one, and getsockname() below reads it back.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    if (bind(listener_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        listen(listener_, 64) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr *>(&addr), &size) != 0)
        return false;
    port_ = ntohs(addr.sin_port);
    // Read before the thread starts, because serve() uses dump_ without a lock.
    if (const char *dump = std::getenv("QZ_BENCH_SINK_DUMP"))
        dump_ = dump;
    thread_ = std::thread([this] { serve(); });
    return true;
}

void Sink::serve() {
    std::vector<Connection> open;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        // Rebuilt each round so that fds[i] belongs to open[i - 2].
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Connection &c : open)
            fds.push_back({c.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR)
            return;
        if (fds[0].revents != 0)
            break;
        if ((fds[1].revents & POLLIN) != 0) {
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                Connection c{fd, {}, -1};
                // The number is the count before this connection: base "out", port 40000 and the
                // second connection give "out.40000.1". If the file cannot be opened, only the
                // dump is skipped.
                if (!dump_.empty())
                    c.dump = ::open((dump_ + "." + std::to_string(port_) + "." +
                                     std::to_string(connections_.load()))
                                        .c_str(),
                                    O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                // Not yet in `fds`, so it is first read in the next round and the indices below
                // still match.
                open.push_back(c);
                ++connections_;
            }
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            Connection &c = open[i - 2];
            const ssize_t n = read(c.fd, buffer.data(), buffer.size());
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0) {
                // End of a job (CUPS's socket backend) or of the device (the application):
                // a printer closes its side too.
                close(c.fd);
                if (c.dump >= 0)
                    close(c.dump);
                c.fd = -1;
                continue;
            }
            if (c.dump >= 0)
                (void)!write(c.dump, buffer.data(), static_cast<std::size_t>(n));
            const std::int64_t now = NowNs();
            std::int64_t none = 0;
            // Stores the time only while the value is 0, so later reads leave it alone until
            // rearm().
            firstByteNs_.compare_exchange_strong(none, now);
            lastByteNs_ = now;
            bytes_ += static_cast<std::uint64_t>(n);
            const std::string_view data(buffer.data(), static_cast<std::size_t>(n));
            // Markers that begin in the tail kept from the last read and end in this one.
            constexpr std::size_t keep = kJobEnd.size() - 1;
            // The marker has 9 bytes, so 8 from each side suffice. "@PJL" followed by " EOJ\n"
            // matches at 0, inside the tail, and counts here; a match starting at or after the
            // tail's end lies wholly in `data` and is left to the next loop.
            const std::string joint = c.tail + std::string(data.substr(0, keep));
            std::uint64_t found = 0;
            for (std::size_t at = joint.find(kJobEnd);
                 at != std::string::npos && at < c.tail.size(); at = joint.find(kJobEnd, at + 1))
                ++found;
            for (std::size_t at = data.find(kJobEnd); at != std::string_view::npos;
                 at = data.find(kJobEnd, at + 1))
                ++found;
            jobs_ += found;
            // Very short reads add up in the tail. At 8 bytes it can never hold a whole marker, so
            // none is counted twice.
            c.tail += data.substr(data.size() > keep ? data.size() - keep : 0);
            if (c.tail.size() > keep)
                c.tail.erase(0, c.tail.size() - keep);
        }
        // Removed only after the loop, since erasing earlier would shift the indices shared with
        // `fds`.
        std::erase_if(open, [](const Connection &c) { return c.fd < 0; });
    }
    for (const Connection &c : open)
        close(c.fd);
}

} // namespace qzbench
