// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tqarith/HashInterface.h"

#include "tqarith/Digest.h"
#include "tqarith/HashRun.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <system_error>
#include <utility>

#include <fcntl.h>

namespace {

// The rows of kAlgorithms, in the order the hash page lists them, then an
// end row with no name.
template <std::size_t... I> constexpr std::array<HASH_TABLE, sizeof...(I) + 1> MakeNameTable(std::index_sequence<I...>)
{
    using tqarith::kAlgorithms;
    return {{{kAlgorithms[I].name, kAlgorithms[I].name, static_cast<std::int32_t>(kAlgorithms[I].algo)}...,
             {nullptr, nullptr, 0}}};
}

constexpr auto kNameTable = MakeNameTable(std::make_index_sequence<tqarith::kAlgorithmCount>());

// Text is fed in slices so that a stop request is seen within one slice.
constexpr std::size_t kTextSlice = std::size_t(1) << 20;

bool HashText(const std::string& text, tqarith::Digest& d, const tqarith::StopToken& stop, std::string& error)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t left = text.size();
    do {
        const std::size_t n = left < kTextSlice ? left : kTextSlice;
        d.Update(p, n);
        p += n;
        left -= n;
    } while (left > 0 && !stop.Requested());
    if (left != 0)
        error = "Stopped";
    return left == 0;
}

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

void CProgressText::Clear()
{
    Set(std::string());
}

struct CHashInterface::Run {
    std::mutex m;
    std::condition_variable cv;
    CHashInterface* owner = nullptr; // null once the engine has let go; under m
    bool ended = false;              // under m
    tqarith::StopToken stop;
    ARITH_PARAM job{};
    std::string text; // a copy of the caller's text
    std::string path; // a copy of the caller's file name
};

CHashInterface::CHashInterface() = default;

CHashInterface::~CHashInterface()
{
    StopArith(kStopWaitMs);
}

const HASH_TABLE* CHashInterface::NameTable()
{
    return kNameTable.data();
}

const HASH_TABLE* CHashInterface::GetNameTable(const char* name)
{
    if (!name || !*name)
        return nullptr;
    for (const HASH_TABLE* row = kNameTable.data(); row->name; ++row) {
        if (std::strcmp(row->name, name) == 0)
            return row;
    }
    return nullptr;
}

ARITH_PARAM* CHashInterface::GetParam()
{
    return &param_;
}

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
    resultValid = 0;
    result[0] = '\0';
    progress.Clear();
    // A closed descriptor is refused before the run makes descriptors of
    // its own: the first of them would take its number, and the run would
    // wait on its own stop event for good.
    if (param_.type == 2 && fcntl(param_.fd, F_GETFD) < 0) {
        char buf[128];
        // GNU strerror_r: returns the text, in buf or not.
        progress.Set("Cannot read descriptor " + std::to_string(param_.fd) + ": " + strerror_r(errno, buf, sizeof buf));
        state.store(StateEnded);
        return false;
    }
    auto run = std::make_shared<Run>();
    run->owner = this;
    run->job = param_;
    if (run->job.type == 1 && run->job.text && run->job.textLength > 0)
        run->text.assign(run->job.text, static_cast<std::size_t>(run->job.textLength));
    if (run->job.type == 0 && run->job.fileName)
        run->path = run->job.fileName;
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
    std::string digest;
    std::string error;
    bool ok = false;
    try {
        ok = Compute(*run, digest, error);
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

bool CHashInterface::Compute(Run& run, std::string& digest, std::string& error)
{
    const ARITH_PARAM& job = run.job;
    const tqarith::AlgoInfo* algo = tqarith::AlgoInfoById(job.arithId);
    const char* name = algo ? algo->name : nullptr;
    std::unique_ptr<tqarith::Digest> d;
    auto report = [&run](std::uint64_t done, std::uint64_t total, double seconds, bool waiting) {
        std::string line;
        if (!waiting)
            line = tqarith::FormatProgress(done, total, seconds);
        else if (done == 0)
            line = "waiting for data";
        else
            line = tqarith::FormatProgress(done, total, 0.0) + ", waiting for data";
        std::lock_guard<std::mutex> lock(run.m);
        if (run.owner)
            run.owner->progress.Set(std::move(line));
    };
    bool ok = false;
    if (!name)
        error = "Unknown algorithm id " + std::to_string(job.arithId);
    else if (!(d = tqarith::CreateDigest(static_cast<tqarith::Algo>(job.arithId))))
        error = std::string("The algorithm ") + name + " is not available";
    else if (job.type == 1) {
        if (job.textLength < 0 || (job.textLength > 0 && !job.text))
            error = "No text to hash";
        else
            ok = HashText(run.text, *d, run.stop, error);
    } else if (job.type == 0) {
        if (run.path.empty())
            error = "No file to hash";
        else
            ok = tqarith::HashFile(run.path, *d, tqarith::ReadOptions{}, run.stop, report, &error);
    } else if (job.type == 2) {
        ok = tqarith::HashDescriptor(job.fd, "descriptor " + std::to_string(job.fd), *d, tqarith::ReadOptions{},
                                     run.stop, report, &error);
    } else {
        error = "Unknown input type " + std::to_string(job.type);
    }
    if (!ok)
        return false;
    digest = d->Final();
    if (digest.size() != algo->hexDigits || digest.size() >= sizeof result) {
        error = std::string("The ") + name + " digest could not be computed";
        return false;
    }
    return true;
}
