// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tqarith/HashRun.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tqarith {

namespace {

using Clock = std::chrono::steady_clock;

std::string ErrorText(int err)
{
    char buf[256];
    // GNU strerror_r: returns the text, which may or may not be in buf.
    return strerror_r(err, buf, sizeof buf);
}

std::string CannotRead(const std::string& path, int err)
{
    return "Cannot read " + path + ": " + ErrorText(err);
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

struct FreeDeleter {
    void operator()(std::uint8_t* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<std::uint8_t, FreeDeleter>;

Buffer AllocBuffer(std::size_t size)
{
    // Page-aligned, so the kernel copies whole pages into it.
    const std::size_t rounded = (size + 4095) & ~std::size_t(4095);
    return Buffer(static_cast<std::uint8_t*>(std::aligned_alloc(4096, rounded)));
}

enum class Wait { Ready, Idle, Stopped, Failed };

// Waits until fd has data (or its end, or an error) or the stop comes.
// timeoutMs 0 only looks; -1 waits as long as it takes.
Wait WaitReadable(int fd, const StopToken& stop, int timeoutMs)
{
    pollfd p[2] = {{fd, POLLIN, 0}, {stop.WakeFd(), POLLIN, 0}};
    const nfds_t n = stop.WakeFd() >= 0 ? 2 : 1;
    for (;;) {
        int t = timeoutMs;
        // Without a wake descriptor the flag is looked at now and then.
        if (n == 1 && (t < 0 || t > 100))
            t = 100;
        const int r = poll(p, n, t);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return Wait::Failed;
        }
        if (stop.Requested())
            return Wait::Stopped;
        if (p[0].revents != 0)
            return Wait::Ready; // data, the end or an error: the read tells which
        if (timeoutMs >= 0)
            return Wait::Idle;
    }
}

enum class ReadEnd { Block, Eof, Stopped, Error };

// Reads up to size bytes into buf; *got says how many. A regular file
// fills the block unless it ends. Input that may keep a reader waiting (a
// pipe, a socket, a device) is only read once poll() says so, so the stop
// can wake the wait, and what has arrived is handed back at once rather
// than held until the block is full.
ReadEnd ReadBlock(int fd, bool pollable, const StopToken& stop, std::uint8_t* buf,
                  std::size_t size, std::size_t* got, int* err)
{
    *got = 0;
    while (*got < size) {
        if (stop.Requested())
            return ReadEnd::Stopped;
        if (pollable) {
            const Wait w = WaitReadable(fd, stop, *got > 0 ? 0 : -1);
            if (w == Wait::Stopped)
                return ReadEnd::Stopped;
            if (w == Wait::Idle)
                return ReadEnd::Block;
            if (w == Wait::Failed) {
                *err = errno;
                return ReadEnd::Error;
            }
        }
        const ssize_t n = read(fd, buf + *got, size - *got);
        if (n < 0) {
            if (errno == EINTR || (pollable && (errno == EAGAIN || errno == EWOULDBLOCK)))
                continue;
            *err = errno;
            return ReadEnd::Error;
        }
        if (n == 0)
            return ReadEnd::Eof;
        *got += static_cast<std::size_t>(n);
    }
    return ReadEnd::Block;
}

// Reports progress at most every 100 ms, plus the first and last call and
// every change between waiting and reading.
class Reporter {
public:
    Reporter(const ProgressFn& fn, std::uint64_t total) : fn_(fn), total_(total) {}
    void Start()
    {
        if (fn_)
            fn_(0, total_, 0.0, false);
    }
    void Step(std::uint64_t done)
    {
        if (!fn_)
            return;
        const auto now = Clock::now();
        if (!waiting_ && now - last_ < std::chrono::milliseconds(100))
            return;
        last_ = now;
        waiting_ = false;
        fn_(done, total_, Seconds(now), false);
    }
    void Waiting(std::uint64_t done)
    {
        if (!fn_ || waiting_)
            return;
        waiting_ = true;
        fn_(done, total_, Seconds(Clock::now()), true);
    }
    void Finish(std::uint64_t done)
    {
        if (fn_)
            fn_(done, total_, Seconds(Clock::now()), false);
    }

private:
    double Seconds(Clock::time_point now) const
    {
        return std::chrono::duration<double>(now - start_).count();
    }
    const ProgressFn& fn_;
    std::uint64_t total_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point last_ = start_;
    bool waiting_ = false;
};

// The reading thread fills free buffers in turn, the hashing thread
// empties them in the same order: a ring of `count` blocks. A stop wakes
// both sides wherever they wait.
class BlockRing {
public:
    BlockRing(int fd, bool pollable, const ReadOptions& o, const StopToken& stop)
        : fd_(fd), pollable_(pollable), block_(o.blockSize), stop_(stop)
    {
        for (int i = 0; i < o.buffers; ++i) {
            bufs_.push_back(AllocBuffer(block_));
            sizes_.push_back(0);
        }
        stop_.SetWaker([this] {
            std::lock_guard<std::mutex> lock(m_);
            ready_.notify_all();
            freed_.notify_all();
        });
    }
    ~BlockRing() { stop_.SetWaker({}); }
    BlockRing(const BlockRing&) = delete;
    BlockRing& operator=(const BlockRing&) = delete;

    bool Allocated() const
    {
        for (const Buffer& b : bufs_) {
            if (!b)
                return false;
        }
        return !bufs_.empty();
    }

    // Reading thread.
    void ReadAll()
    {
        const std::size_t n = bufs_.size();
        for (std::size_t slot = 0;; slot = (slot + 1) % n) {
            {
                std::unique_lock<std::mutex> lock(m_);
                freed_.wait(lock, [&] { return filled_ < n || quit_ || stop_.Requested(); });
                if (quit_ || stop_.Requested())
                    return;
            }
            std::size_t got = 0;
            int err = 0;
            const ReadEnd r = ReadBlock(fd_, pollable_, stop_, bufs_[slot].get(), block_, &got, &err);
            std::lock_guard<std::mutex> lock(m_);
            if (r == ReadEnd::Error)
                error_ = err;
            if (got > 0) {
                sizes_[slot] = got;
                ++filled_;
            }
            if (r != ReadEnd::Block)
                end_ = true;
            ready_.notify_one();
            if (end_)
                return;
        }
    }

    // Hashing thread: the next filled block, or null at the end or on a
    // stop. onWait runs, without the lock, each time no block has come for
    // waitMs.
    template <class F> const std::uint8_t* Next(std::size_t* size, int waitMs, F onWait)
    {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            if (stop_.Requested())
                return nullptr;
            if (filled_ > 0) {
                *size = sizes_[head_];
                return bufs_[head_].get();
            }
            if (end_)
                return nullptr;
            if (ready_.wait_for(lock, std::chrono::milliseconds(waitMs)) ==
                    std::cv_status::timeout &&
                filled_ == 0 && !end_) {
                lock.unlock();
                onWait();
                lock.lock();
            }
        }
    }

    // Hashing thread: the block from Next is done with.
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_);
        head_ = (head_ + 1) % bufs_.size();
        --filled_;
        freed_.notify_one();
    }

    void Quit()
    {
        std::lock_guard<std::mutex> lock(m_);
        quit_ = true;
        freed_.notify_one();
    }

    int Error()
    {
        std::lock_guard<std::mutex> lock(m_);
        return error_;
    }

private:
    int fd_;
    bool pollable_;
    std::size_t block_;
    const StopToken& stop_;
    std::vector<Buffer> bufs_;
    std::vector<std::size_t> sizes_;
    std::mutex m_;
    std::condition_variable ready_, freed_;
    std::size_t head_ = 0, filled_ = 0;
    bool end_ = false, quit_ = false;
    int error_ = 0;
};

bool HashOverlapped(int fd, bool pollable, Digest& digest, const ReadOptions& o,
                    const StopToken& stop, Reporter& reporter, std::uint64_t* done, int* err)
{
    BlockRing ring(fd, pollable, o, stop);
    if (!ring.Allocated()) {
        *err = ENOMEM;
        return false;
    }
    std::thread reader([&ring] { ring.ReadAll(); });
    std::size_t size = 0;
    const int waitMs = o.waitReportMs > 0 ? o.waitReportMs : 300;
    while (const std::uint8_t* block = ring.Next(&size, waitMs, [&] { reporter.Waiting(*done); })) {
        digest.Update(block, size);
        *done += size;
        ring.Release();
        reporter.Step(*done);
    }
    ring.Quit();
    reader.join();
    *err = ring.Error();
    return !stop.Requested() && *err == 0;
}

bool HashInline(int fd, bool pollable, Digest& digest, const ReadOptions& o,
                const StopToken& stop, Reporter& reporter, std::uint64_t* done, int* err)
{
    Buffer buf = AllocBuffer(o.blockSize);
    if (!buf) {
        *err = ENOMEM;
        return false;
    }
    for (;;) {
        std::size_t got = 0;
        const ReadEnd r = ReadBlock(fd, pollable, stop, buf.get(), o.blockSize, &got, err);
        if (r == ReadEnd::Error || r == ReadEnd::Stopped)
            return false;
        digest.Update(buf.get(), got);
        *done += got;
        reporter.Step(*done);
        if (r == ReadEnd::Eof)
            return true;
    }
}

// Hashes fd to its end; regular and total as fstat and the offset say.
bool HashOpen(int fd, const std::string& name, bool regular, std::uint64_t total,
              Digest& digest, const ReadOptions& options, const StopToken& stop,
              const ProgressFn& progress, std::string* error)
{
    ReadOptions o = options;
    if (o.blockSize < 4096)
        o.blockSize = 4096;
    if (o.buffers < 2)
        o.buffers = 2;
    if (regular)
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    Reporter reporter(progress, total);
    reporter.Start();
    std::uint64_t done = 0;
    int err = 0;
    // A file that fits in one block gains nothing from a second thread.
    const bool overlap = o.overlap && !(regular && total <= o.blockSize);
    const bool ok = overlap ? HashOverlapped(fd, !regular, digest, o, stop, reporter, &done, &err)
                            : HashInline(fd, !regular, digest, o, stop, reporter, &done, &err);
    if (!ok) {
        *error = err && !stop.Requested() ? CannotRead(name, err) : std::string("Stopped");
        return false;
    }
    reporter.Finish(done);
    return true;
}

} // namespace

StopToken::StopToken() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopToken::~StopToken()
{
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

void StopToken::Request()
{
    flag_.store(true, std::memory_order_release);
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        // Only fails when the counter is full, which wakes a poll as well.
        [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
    }
    std::lock_guard<std::mutex> lock(m_);
    if (waker_)
        waker_();
}

void StopToken::SetWaker(std::function<void()> waker) const
{
    std::lock_guard<std::mutex> lock(m_);
    waker_ = std::move(waker);
    if (waker_ && Requested())
        waker_();
}

bool HashFile(const std::string& path, Digest& digest, const ReadOptions& options,
              const StopToken& stop, const ProgressFn& progress, std::string* error)
{
    // Non-blocking, so a FIFO with no writer opens at once; the wait for
    // its data is a poll the stop can end.
    Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        *error = CannotRead(path, errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd.get(), &st) != 0) {
        *error = CannotRead(path, errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *error = CannotRead(path, EISDIR);
        return false;
    }
    const bool regular = S_ISREG(st.st_mode);
    const std::uint64_t total = regular ? static_cast<std::uint64_t>(st.st_size) : 0;
    return HashOpen(fd.get(), path, regular, total, digest, options, stop, progress, error);
}

bool HashDescriptor(int fd, const std::string& name, Digest& digest, const ReadOptions& options,
                    const StopToken& stop, const ProgressFn& progress, std::string* error)
{
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        *error = CannotRead(name, errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *error = CannotRead(name, EISDIR);
        return false;
    }
    const bool regular = S_ISREG(st.st_mode);
    std::uint64_t total = 0;
    if (regular) {
        // What is left from where the descriptor stands.
        const off_t at = lseek(fd, 0, SEEK_CUR);
        if (at >= 0 && at <= st.st_size)
            total = static_cast<std::uint64_t>(st.st_size - at);
    }
    return HashOpen(fd, name, regular, total, digest, options, stop, progress, error);
}

std::string FormatSize(std::uint64_t bytes)
{
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    double v = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    while (v >= 1024.0 && unit < 4) {
        v /= 1024.0;
        ++unit;
    }
    char buf[32];
    // Three significant digits are enough to watch a run move on.
    std::snprintf(buf, sizeof buf, v < 10.0 ? "%.2f %s" : v < 100.0 ? "%.1f %s" : "%.0f %s", v,
                  kUnits[unit]);
    return buf;
}

std::string FormatProgress(std::uint64_t done, std::uint64_t total, double seconds)
{
    std::string s;
    if (total > 0) {
        // Floor, so 100% means every byte is done.
        const int pct = done >= total ? 100
                                      : static_cast<int>(100.0 * static_cast<double>(done) /
                                                         static_cast<double>(total));
        s = std::to_string(pct > 99 && done < total ? 99 : pct) + "% (" + FormatSize(done) + " of " +
            FormatSize(total) + ")";
    } else {
        s = FormatSize(done);
    }
    if (seconds > 0.0 && done > 0)
        s += ", " + FormatSize(static_cast<std::uint64_t>(static_cast<double>(done) / seconds)) + "/s";
    return s;
}

} // namespace tqarith
