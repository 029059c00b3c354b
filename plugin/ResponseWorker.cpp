/*
 * Runs the worker thread behind the response and cabinet requests. The message thread records a
 * request under requestLock and notifies wakeUp; run copies it, releases the lock and does the
 * slow part (file read, shaping, cabinet build) outside it. Hand-over to the loader and the
 * cabinet happens under moduleLock, which a preparation also holds, and a serial lets the worker
 * drop work that a newer request or a loader reset has superseded. After a failed load, run wakes
 * on a timer to compare the file's status stamp and reads it again once that changes.
 */
#include "ResponseWorker.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <utility>

namespace halvorin
{

ResponseWorker::ResponseWorker (HalvorinCabinet& cabinetToBuild, IRLoader2& responseLoader, FileReader reader)
    : cabinet (cabinetToBuild), loader (responseLoader), readFile (std::move (reader))
{
    // Started in the body, once every member is initialised, so run never sees an unbuilt field.
    thread = std::thread ([this] { run(); });
}

ResponseWorker::~ResponseWorker()
{
    stop();
}

void ResponseWorker::stop()
{
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        // Set under the lock so run cannot miss it between checking its wait predicate and going
        // to sleep.
        stopping = true;
    }
    wakeUp.notify_all();
    if (thread.joinable())
        thread.join();
    // After the join, so a caller blocked in finishPendingWork wakes and returns through its
    // stopping test.
    idle.notify_all();
}

void ResponseWorker::wake()
{
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        // Only raises the flag, and never clears it: run clears it. A cabinet already current adds
        // nothing.
        cabinetWanted = cabinetWanted || ! isCabinetCurrent();
    }
    wakeUp.notify_one();
}

void ResponseWorker::requestResponse (const std::string& path, bool resample)
{
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        // Serial 0 means nothing was asked yet, so a first request for an empty path without
        // resampling, which equals the initial fields, still counts and gets serial 1.
        if (path == requested.path && resample == requested.resample && requested.serial != 0)
            return;
        // A change of the resample flag alone keeps the published result; only another path resets
        // it.
        const bool newFile = path != requested.path || requested.serial == 0;
        requested.path = path;
        requested.resample = resample;
        // Published in latestSerial, so isSuperseded can compare serials without requestLock.
        requested.serial = latestSerial.load (std::memory_order_relaxed) + 1;
        latestSerial.store (requested.serial, std::memory_order_release);
        watching = false;
        // a new file reads as "no response yet" until the worker has a result; the
        // response in hand plays on until the new one replaces it
        if (newFile && responseResult.exchange (IRLoader2::LoadResult::noPath, std::memory_order_acq_rel) != IRLoader2::LoadResult::noPath)
            responseResultChanged.store (true, std::memory_order_release);
    }
    wakeUp.notify_one();
}

std::string ResponseWorker::getResponseProblem() const
{
    const std::lock_guard<std::mutex> lock (problemLock);
    return responseProblem;
}

void ResponseWorker::buildCabinetWhileHeld()
{
    // The generation is read before the build, so a change noted during update leaves
    // isCabinetCurrent false.
    const auto generation = cabinetRequested.load (std::memory_order_acquire);
    cabinet.update();
    cabinetBuilt.store (generation, std::memory_order_release);
}

void ResponseWorker::responseLoaderWasReset()
{
    // Under moduleLock, held by the caller: loadResponse compares it to spot a response shaped for
    // the old rate.
    ++rateEpoch;
    responseActive.store (false, std::memory_order_release);
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        if (requested.serial == 0)
            return; // nothing asked for yet
        // A fresh serial for the same request makes any load in flight superseded and makes run
        // load the file again.
        requested.serial = latestSerial.load (std::memory_order_relaxed) + 1;
        latestSerial.store (requested.serial, std::memory_order_release);
        watching = false;
    }
    wakeUp.notify_one();
}

void ResponseWorker::finishPendingWork()
{
    wake();
    std::unique_lock<std::mutex> lock (requestLock);
    // Done when the worker has gone idle with no cabinet request and the latest serial handled.
    idle.wait (lock, [this] { return stopping || (! busy && ! cabinetWanted && handledSerial == requested.serial); });
}

//==============================================================================
bool ResponseWorker::hasWork (std::chrono::steady_clock::time_point now) const
{
    return stopping || cabinetWanted || handledSerial != requested.serial || (watching && now >= nextLook);
}

void ResponseWorker::run()
{
    // Background work: the host's message thread (and any other) comes first. A
    // batch thread does not take the processor from the thread that wakes it, so a
    // tick that posts a request returns before the reading starts.
    const sched_param batch {};
    // SCHED_BATCH with priority 0, then a nice value of 10 for this thread alone, found by its
    // kernel thread id.
    pthread_setschedparam (pthread_self(), SCHED_BATCH, &batch);
    setpriority (PRIO_PROCESS, static_cast<id_t> (::syscall (SYS_gettid)), 10);

    std::unique_lock<std::mutex> lock (requestLock);
    for (;;)
    {
        // Cleared and signalled under the lock before each wait, so finishPendingWork sees a
        // settled state.
        busy = false;
        idle.notify_all();
        // While a failed file is watched, the wait ends by nextLook at the latest, so the look
        // needs no request.
        if (watching)
            wakeUp.wait_until (lock, nextLook, [this] { return hasWork (std::chrono::steady_clock::now()); });
        else
            wakeUp.wait (lock, [this] { return hasWork (std::chrono::steady_clock::now()); });
        if (stopping)
            return;

        busy = true;
        // Cleared, like handledSerial set below, before unlocking: a request arriving during the
        // work raises them again and the loop runs once more.
        const bool cabinetDue = std::exchange (cabinetWanted, false);
        const auto request = requested;
        const bool responseDue = handledSerial != request.serial;
        // A new request takes precedence over a look at the old failed file.
        const bool lookDue = ! responseDue && watching && std::chrono::steady_clock::now() >= nextLook;
        handledSerial = request.serial;
        lock.unlock();

        if (cabinetDue)
            buildCabinet();
        if (responseDue)
            loadResponse (request);
        else if (lookDue)
            lookAtFailedFile (request);

        lock.lock();
    }
}

void ResponseWorker::buildCabinet()
{
    const std::lock_guard<std::mutex> modules (moduleLock);
    const auto generation = cabinetRequested.load (std::memory_order_acquire);
    if (generation == cabinetBuilt.load (std::memory_order_relaxed))
        return;
    // With both microphones off nothing is built: a silent response handed over
    // while the cabinet fades out would dip the fade. Switching one on is a change
    // of its own, and the cabinet waits for that build before it sounds again.
    if (cabinet.getParameter (HalvorinCabinet::cabOnA) > 0.0f || cabinet.getParameter (HalvorinCabinet::cabOnB) > 0.0f)
        cabinet.update();
    // Stored even when nothing was built, so isCabinetCurrent turns true with both microphones
    // off.
    cabinetBuilt.store (generation, std::memory_order_release);
}

void ResponseWorker::publish (IRLoader2::LoadResult result, const std::string& problem, bool active)
{
    {
        const std::lock_guard<std::mutex> lock (problemLock);
        // Written first, so a reader that sees the new result and then takes problemLock gets its
        // matching problem.
        responseProblem = problem;
    }
    responseActive.store (active, std::memory_order_release);
    responseResult.store (result, std::memory_order_release);
    responseResultChanged.store (true, std::memory_order_release);
}

void ResponseWorker::loadResponse (const ResponseRequest& request)
{
    if (request.path.empty())
    {
        const std::lock_guard<std::mutex> modules (moduleLock);
        if (isSuperseded (request.serial))
            return;
        loader.recordNoPath();
        publish (IRLoader2::LoadResult::noPath, {}, false);
        return;
    }

    // the stamp first, so a change made while the file is read is seen by the next look
    const auto stamp = fileStampOf (request.path);
    WavData wav;
    IRLoader2::PreparedResponse prepared;
    fileAccesses.fetch_add (1, std::memory_order_relaxed);
    // Outside every lock: a slow or hung folder stalls this thread only.
    const bool read = readFile (request.path, wav, prepared.problem);

    // Rate and limit are read under the lock, the shaping runs without it, and the lock is taken
    // again to check; after a reset the same wav is shaped again without reading the file.
    for (;;)
    {
        float rateHz = 0.0f;
        int maxSamples = 0;
        std::uint64_t epoch = 0;
        {
            const std::lock_guard<std::mutex> modules (moduleLock);
            rateHz = loader.getSampleRate();
            maxSamples = loader.getMaxResponseSamples();
            epoch = rateEpoch;
        }
        if (read)
            prepared = IRLoader2::prepareResponse (wav, rateHz, maxSamples, request.resample);

        const std::lock_guard<std::mutex> modules (moduleLock);
        if (isSuperseded (request.serial))
            return;
        if (epoch != rateEpoch)
            continue; // prepared for a rate that is gone
        loader.handOver (prepared);
        const bool loaded = prepared.channels > 0;
        publish (loaded ? IRLoader2::LoadResult::loaded : IRLoader2::LoadResult::failed, prepared.problem, loaded);
        break;
    }

    const bool failed = getResponseResult() == IRLoader2::LoadResult::failed;
    const std::lock_guard<std::mutex> lock (requestLock);
    // The watch state belongs to the latest request only; an older one leaves it alone.
    if (requested.serial != request.serial)
        return;
    watching = failed;
    // The stamp taken before the read, so a write during the read differs at the next look.
    watchedStamp = stamp;
    nextLook = std::chrono::steady_clock::now() + fileLookInterval;
}

void ResponseWorker::lookAtFailedFile (const ResponseRequest& request)
{
    const auto stamp = fileStampOf (request.path);
    bool changed = false;
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        if (requested.serial != request.serial || ! watching)
            return;
        // A file missing at both looks gives two empty stamps and no reload; one that appears
        // changes the stamp.
        changed = stamp != watchedStamp;
        nextLook = std::chrono::steady_clock::now() + fileLookInterval;
    }
    if (changed)
        loadResponse (request);
}

std::string ResponseWorker::fileStampOf (const std::string& path)
{
    // one status call: size, time of the last change and identity
    fileAccesses.fetch_add (1, std::memory_order_relaxed);
    struct stat status {};
    if (::stat (path.c_str(), &status) != 0)
        return {};
    // Size 1024, seconds 12, nanoseconds 500 and inode 7 give "1024 12.500 7"; stamps are only
    // compared for equality.
    return std::to_string (status.st_size) + " " + std::to_string (status.st_mtim.tv_sec) + "." + std::to_string (status.st_mtim.tv_nsec)
         + " " + std::to_string (status.st_ino);
}

} // namespace halvorin
