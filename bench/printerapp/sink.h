// A printer stand-in for the benchmark: accepts any number of connections on 127.0.0.1 and
// throws the bytes away, counting them, the job streams that ended ("@PJL EOJ" lines) and the
// time of the last byte. Both print paths end at a sink of this kind, so they end alike.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace qzbench {

class Sink {
  public:
    Sink() = default;
    ~Sink();
    Sink(const Sink &) = delete;
    Sink &operator=(const Sink &) = delete;

    // Listens on a free port of 127.0.0.1 and starts serving; false when it could not.
    [[nodiscard]] bool start();
    [[nodiscard]] int port() const { return port_; }

    [[nodiscard]] std::uint64_t bytes() const { return bytes_.load(); }
    [[nodiscard]] std::uint64_t jobsEnded() const { return jobs_.load(); }
    [[nodiscard]] std::int64_t lastByteNs() const { return lastByteNs_.load(); }
    [[nodiscard]] int connections() const { return connections_.load(); }
    // Forgets the first byte seen; firstByteNs() is then the time of the next one (0 before).
    void rearm() { firstByteNs_ = 0; }
    [[nodiscard]] std::int64_t firstByteNs() const { return firstByteNs_.load(); }

  private:
    void serve();

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::string dump_; // QZ_BENCH_SINK_DUMP: a file per connection of what it received
    std::thread thread_;
    std::atomic<std::uint64_t> bytes_{0};
    std::atomic<std::uint64_t> jobs_{0};
    std::atomic<std::int64_t> lastByteNs_{0};
    std::atomic<std::int64_t> firstByteNs_{0};
    std::atomic<int> connections_{0};
};

// Nanoseconds of the monotonic clock.
[[nodiscard]] std::int64_t NowNs();

} // namespace qzbench
