#include "tqarith/HashInterface.h"

#include "tqarith/Digest.h"
#include "tqarith/HashRun.h"

#include <chrono>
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

CHashInterface::CHashInterface() = default;

CHashInterface::~CHashInterface()
{
    stop_.store(true);
    if (thread_.joinable())
        thread_.join();
}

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
    job_ = param_;
    jobText_.clear();
    if (job_.type == 1 && job_.text && job_.textLength > 0)
        jobText_.assign(job_.text, static_cast<std::size_t>(job_.textLength));
    resultValid = 0;
    result[0] = '\0';
    progress.Clear();
    stop_.store(false);
    state.store(StateRunning);
    try {
        thread_ = std::thread(&CHashInterface::Run, this);
    } catch (const std::system_error& e) {
        progress.Set(std::string("Cannot start the hashing thread: ") + e.what());
        state.store(StateEnded);
        return false;
    }
    return true;
}

bool CHashInterface::WaitArith(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(doneMutex_);
    auto ended = [this] { return state.load() != StateRunning; };
    if (timeoutMs < 0) {
        doneCv_.wait(lock, ended);
        return true;
    }
    return doneCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended);
}

// Runs on the engine's thread. Everything it reports is written before the
// release store of StateEnded, which is what a reader synchronises with.
void CHashInterface::Run()
{
    std::string digest;
    std::string error;
    bool ok = false;
    try {
        const char* name = tqarith::AlgoName(job_.arithId);
        std::unique_ptr<tqarith::Digest> d;
        if (!name)
            error = "Unknown algorithm id " + std::to_string(job_.arithId);
        else if (!(d = tqarith::CreateDigest(static_cast<tqarith::Algo>(job_.arithId))))
            error = std::string("The algorithm ") + name + " is not available";
        else if (job_.type == 1) {
            if (job_.textLength < 0 || (job_.textLength > 0 && !job_.text)) {
                error = "No text to hash";
            } else {
                const auto* p = reinterpret_cast<const std::uint8_t*>(jobText_.data());
                std::size_t left = jobText_.size();
                do {
                    const std::size_t n = left < kTextSlice ? left : kTextSlice;
                    d->Update(p, n);
                    p += n;
                    left -= n;
                } while (left > 0 && !stop_.load(std::memory_order_relaxed));
                ok = left == 0;
                if (!ok)
                    error = "Stopped";
            }
        } else if (job_.type == 0) {
            const std::string path(job_.fileName, strnlen(job_.fileName, sizeof job_.fileName));
            if (path.empty()) {
                error = "No file to hash";
            } else {
                auto report = [this](std::uint64_t done, std::uint64_t total, double seconds) {
                    progress.Set(tqarith::FormatProgress(done, total, seconds));
                };
                ok = tqarith::HashFile(path, *d, tqarith::ReadOptions{}, stop_, report, &error);
            }
        } else {
            error = "Unknown input type " + std::to_string(job_.type);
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

    if (ok) {
        std::memcpy(result, digest.c_str(), digest.size() + 1);
        resultValid = 1;
    } else {
        result[0] = '\0';
        resultValid = 0;
        progress.Set(error);
    }
    {
        std::lock_guard<std::mutex> lock(doneMutex_);
        state.store(StateEnded, std::memory_order_release);
    }
    doneCv_.notify_all();
}
