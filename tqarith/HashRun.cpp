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

// Fills buf as far as the file allows. Returns the bytes read (less than
// size only at the end of the file), or -1 with errno set.
long long ReadFull(int fd, std::uint8_t* buf, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, buf + got, size - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(got);
}

// Reports progress at most every 100 ms, plus the first and last call.
class Reporter {
public:
    Reporter(const ProgressFn& fn, std::uint64_t total) : fn_(fn), total_(total) {}
    void Start()
    {
        if (fn_)
            fn_(0, total_, 0.0);
    }
    void Step(std::uint64_t done)
    {
        if (!fn_)
            return;
        const auto now = Clock::now();
        if (now - last_ < std::chrono::milliseconds(100))
            return;
        last_ = now;
        fn_(done, total_, Seconds(now));
    }
    void Finish(std::uint64_t done)
    {
        if (fn_)
            fn_(done, total_, Seconds(Clock::now()));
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
};

// The reading thread fills free buffers in turn, the hashing thread
// empties them in the same order: a ring of `count` blocks.
class BlockRing {
public:
    BlockRing(int fd, const ReadOptions& o) : fd_(fd), block_(o.blockSize)
    {
        for (int i = 0; i < o.buffers; ++i) {
            bufs_.push_back(AllocBuffer(block_));
            sizes_.push_back(0);
        }
    }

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
                freed_.wait(lock, [&] { return filled_ < n || quit_; });
                if (quit_)
                    return;
            }
            const long long got = ReadFull(fd_, bufs_[slot].get(), block_);
            const int err = errno;
            std::lock_guard<std::mutex> lock(m_);
            if (got < 0) {
                error_ = err;
                end_ = true;
            } else if (got > 0) {
                sizes_[slot] = static_cast<std::size_t>(got);
                ++filled_;
            }
            if (got < static_cast<long long>(block_))
                end_ = true;
            ready_.notify_one();
            if (end_)
                return;
        }
    }

    // Hashing thread: the next filled block, or null at the end.
    const std::uint8_t* Next(std::size_t* size)
    {
        std::unique_lock<std::mutex> lock(m_);
        ready_.wait(lock, [&] { return filled_ > 0 || end_; });
        if (filled_ == 0)
            return nullptr;
        *size = sizes_[head_];
        return bufs_[head_].get();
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
    std::size_t block_;
    std::vector<Buffer> bufs_;
    std::vector<std::size_t> sizes_;
    std::mutex m_;
    std::condition_variable ready_, freed_;
    std::size_t head_ = 0, filled_ = 0;
    bool end_ = false, quit_ = false;
    int error_ = 0;
};

bool HashOverlapped(int fd, Digest& digest, const ReadOptions& o, const std::atomic<bool>& stop,
                    Reporter& reporter, std::uint64_t* done, int* err)
{
    BlockRing ring(fd, o);
    if (!ring.Allocated()) {
        *err = ENOMEM;
        return false;
    }
    std::thread reader([&ring] { ring.ReadAll(); });
    bool stopped = false;
    std::size_t size = 0;
    while (const std::uint8_t* block = ring.Next(&size)) {
        if (stop.load(std::memory_order_relaxed)) {
            stopped = true;
            break;
        }
        digest.Update(block, size);
        *done += size;
        ring.Release();
        reporter.Step(*done);
    }
    ring.Quit();
    reader.join();
    *err = ring.Error();
    return !stopped && *err == 0;
}

bool HashInline(int fd, Digest& digest, const ReadOptions& o, const std::atomic<bool>& stop,
                Reporter& reporter, std::uint64_t* done, int* err)
{
    Buffer buf = AllocBuffer(o.blockSize);
    if (!buf) {
        *err = ENOMEM;
        return false;
    }
    for (;;) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        const long long got = ReadFull(fd, buf.get(), o.blockSize);
        if (got < 0) {
            *err = errno;
            return false;
        }
        digest.Update(buf.get(), static_cast<std::size_t>(got));
        *done += static_cast<std::uint64_t>(got);
        reporter.Step(*done);
        if (got < static_cast<long long>(o.blockSize))
            return true;
    }
}

} // namespace

bool HashFile(const std::string& path, Digest& digest, const ReadOptions& options,
              const std::atomic<bool>& stop, const ProgressFn& progress, std::string* error)
{
    ReadOptions o = options;
    if (o.blockSize < 4096)
        o.blockSize = 4096;
    if (o.buffers < 2)
        o.buffers = 2;

    Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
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
    if (regular)
        posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    Reporter reporter(progress, total);
    reporter.Start();
    std::uint64_t done = 0;
    int err = 0;
    // A file that fits in one block gains nothing from a second thread.
    const bool overlap = o.overlap && !(regular && total <= o.blockSize);
    const bool ok = overlap ? HashOverlapped(fd.get(), digest, o, stop, reporter, &done, &err)
                            : HashInline(fd.get(), digest, o, stop, reporter, &done, &err);
    if (!ok) {
        *error = err ? CannotRead(path, err) : std::string("Stopped");
        return false;
    }
    reporter.Finish(done);
    return true;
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
