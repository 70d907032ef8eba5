#include "tqarith/HashInterface.h"

#include "tqarith/Digest.h"
#include "tqarith/HashRun.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <system_error>

namespace {

// In the order the hash page lists them; the end row has no name.
const HASH_TABLE kNameTable[] = {
    {"sha1", "sha1", 3},       {"sha224", "sha224", 4},         {"sha256", "sha256", 5},
    {"sha384", "sha384", 6},   {"sha512", "sha512", 7},         {"md2", "md2", 8},
    {"md4", "md4", 9},         {"md5", "md5", 10},              {"rmd128", "rmd128", 11},
    {"rmd160", "rmd160", 12},  {"rmd256", "rmd256", 13},        {"rmd320", "rmd320", 14},
    {"tiger", "tiger", 15},    {"whirlpool", "whirlpool", 16},  {"crc32", "crc32", 1},
    {nullptr, nullptr, 0},
};

// Text is fed in slices so that a stop request is seen within one slice.
constexpr std::size_t kTextSlice = std::size_t(1) << 20;

} // namespace

std::string CProgressText::Get() const
{
    std::lock_guard<std::mutex> lock(m_);
    return text_;
}

void CProgressText::Set(std::string text)
{
    std::lock_guard<std::mutex> lock(m_);
    text_ = std::move(text);
}

void CProgressText::Clear() { Set(std::string()); }

struct CHashInterface::Run {
    std::mutex m;
    std::condition_variable cv;
    CHashInterface* owner = nullptr; // null once the engine has let go; under m
    bool ended = false;              // under m
    tqarith::StopToken stop;
    ARITH_PARAM job{};
    std::string text; // a copy of the caller's text
};

CHashInterface::CHashInterface() = default;

CHashInterface::~CHashInterface() { StopArith(kStopWaitMs); }

const HASH_TABLE* CHashInterface::NameTable() { return kNameTable; }

const HASH_TABLE* CHashInterface::GetNameTable(const char* name)
{
    if (!name || !*name)
        return nullptr;
    for (const HASH_TABLE* row = kNameTable; row->name; ++row) {
        if (std::strcmp(row->name, name) == 0)
            return row;
    }
    return nullptr;
}

ARITH_PARAM* CHashInterface::GetParam() { return &param_; }

int CHashInterface::InitParam(ARITH_PARAM* param)
{
    if (param)
        *param = ARITH_PARAM{};
    if (thread_.joinable()) {
        if (state.load() != StateEnded)
            return -1;
        thread_.join(); // ended: only its last notify may be left to run
    }
    resultValid = 0;
    result[0] = '\0';
    progress.Clear();
    state.store(StateIdle);
    return 0;
}

bool CHashInterface::StartArithThread()
{
    if (thread_.joinable()) {
        if (state.load() != StateEnded)
            return false;
        thread_.join();
    }
    auto run = std::make_shared<Run>();
    run->owner = this;
    run->job = param_;
    if (run->job.type == 1 && run->job.text && run->job.textLength > 0)
        run->text.assign(run->job.text, static_cast<std::size_t>(run->job.textLength));
    resultValid = 0;
    result[0] = '\0';
    progress.Clear();
    state.store(StateRunning);
    try {
        thread_ = std::thread(&CHashInterface::RunThread, run);
    } catch (const std::system_error& e) {
        progress.Set(std::string("Cannot start the hashing thread: ") + e.what());
        state.store(StateEnded);
        return false;
    }
    run_ = std::move(run);
    return true;
}

bool CHashInterface::WaitArith(int timeoutMs)
{
    if (!run_ || state.load() != StateRunning)
        return true;
    std::unique_lock<std::mutex> lock(run_->m);
    auto ended = [this] { return run_->ended; };
    if (timeoutMs < 0) {
        run_->cv.wait(lock, ended);
        return true;
    }
    return run_->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended);
}

bool CHashInterface::StopArith(int timeoutMs)
{
    if (!thread_.joinable())
        return true;
    run_->stop.Request();
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(run_->m);
        ended = run_->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                                  [this] { return run_->ended; });
        if (!ended)
            run_->owner = nullptr;
    }
    if (ended) {
        thread_.join(); // it has published its end: only its return is left
        return true;
    }
    thread_.detach();
    run_.reset();
    resultValid = 0;
    result[0] = '\0';
    progress.Set("Stopped");
    state.store(StateEnded);
    return false;
}

// Runs on the run's own thread and reaches the engine only through
// run->owner, under run->m. Everything it reports is written before the
// release store of StateEnded, which is what a reader synchronises with.
void CHashInterface::RunThread(std::shared_ptr<Run> run)
{
    const ARITH_PARAM& job = run->job;
    std::string digest;
    std::string error;
    bool ok = false;
    try {
        const char* name = tqarith::AlgoName(job.arithId);
        std::unique_ptr<tqarith::Digest> d;
        auto report = [&run](std::uint64_t done, std::uint64_t total, double seconds,
                             bool waiting) {
            std::string line;
            if (!waiting)
                line = tqarith::FormatProgress(done, total, seconds);
            else if (done == 0)
                line = "waiting for data";
            else
                line = tqarith::FormatProgress(done, total, 0.0) + ", waiting for data";
            std::lock_guard<std::mutex> lock(run->m);
            if (run->owner)
                run->owner->progress.Set(std::move(line));
        };
        if (!name)
            error = "Unknown algorithm id " + std::to_string(job.arithId);
        else if (!(d = tqarith::CreateDigest(static_cast<tqarith::Algo>(job.arithId))))
            error = std::string("The algorithm ") + name + " is not available";
        else if (job.type == 1) {
            if (job.textLength < 0 || (job.textLength > 0 && !job.text)) {
                error = "No text to hash";
            } else {
                const auto* p = reinterpret_cast<const std::uint8_t*>(run->text.data());
                std::size_t left = run->text.size();
                do {
                    const std::size_t n = left < kTextSlice ? left : kTextSlice;
                    d->Update(p, n);
                    p += n;
                    left -= n;
                } while (left > 0 && !run->stop.Requested());
                ok = left == 0;
                if (!ok)
                    error = "Stopped";
            }
        } else if (job.type == 0) {
            const std::string path(job.fileName, strnlen(job.fileName, sizeof job.fileName));
            if (path.empty())
                error = "No file to hash";
            else
                ok = tqarith::HashFile(path, *d, tqarith::ReadOptions{}, run->stop, report, &error);
        } else if (job.type == 2) {
            ok = tqarith::HashDescriptor(job.fd, "descriptor " + std::to_string(job.fd), *d,
                                         tqarith::ReadOptions{}, run->stop, report, &error);
        } else {
            error = "Unknown input type " + std::to_string(job.type);
        }
        if (ok) {
            digest = d->Final();
            if (digest.empty() || digest.size() >= sizeof result) {
                ok = false;
                error = std::string("The ") + name + " digest could not be computed";
            }
        }
    } catch (const std::exception& e) {
        ok = false;
        error = std::string("Hashing failed: ") + e.what();
    }

    {
        std::lock_guard<std::mutex> lock(run->m);
        if (CHashInterface* e = run->owner) {
            if (ok) {
                std::memcpy(e->result, digest.c_str(), digest.size() + 1);
                e->resultValid = 1;
            } else {
                e->result[0] = '\0';
                e->resultValid = 0;
                e->progress.Set(error);
            }
            e->state.store(StateEnded, std::memory_order_release);
        }
        run->ended = true;
    }
    run->cv.notify_all();
}
