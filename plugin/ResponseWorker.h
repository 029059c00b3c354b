#pragma once

#include "cabinet/HalvorinCabinet.h"
#include "cabinet/IRLoader2.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace halvorin
{

/** The thread that reads, shapes and hands over the responses: the user's
    response file is read and resampled and the cabinet rebuilt here, never on the
    message thread (a file on a slow or hung folder would stall the host's window)
    and never on the audio thread.

    Requests: the message thread asks for a response file (requestResponse) and
    wakes the worker for the cabinet (wake); a change of the cabinet's settings is
    counted from any thread, wait-free, so the audio thread may make it too
    (noteCabinetChange). Results reach the audio thread through the modules' own
    wait-free hand-over (their pending sets), followed by two flags the audio
    thread reads: isResponseActive and isCabinetCurrent.

    The modules' rate belongs to the preparation: holdModules gives the preparing
    thread both modules to itself. The worker holds them only to build the cabinet
    or to hand a response over, both from memory, so a preparation waits at most
    for one such step and never for a file. A response shaped for a rate that a
    preparation changed meanwhile is shaped again for the new rate before it is
    handed over, and a response superseded by a newer request is dropped.

    A response that failed to load is looked at again (one status call) at most
    once a second, while it stays the requested file and stays failed, and read
    again once it has changed: it appeared, or was written anew. */
class ResponseWorker final
{
public:
    /** Reads a response file: IRLoader2::readResponseFile unless a test stands in for the file system. */
    using FileReader = std::function<bool (const std::string& path, WavData& wav, std::string& problem)>;

    static constexpr std::chrono::milliseconds fileLookInterval { 1000 };

    ResponseWorker (HalvorinCabinet& cabinet, IRLoader2& responseLoader, FileReader reader = IRLoader2::readResponseFile);
    ~ResponseWorker();

    /** Ends the thread once the step in hand is done (a file being read is read to
        its end first); later requests are ignored. Idempotent. */
    void stop();

    //==============================================================================
    /** The cabinet's settings changed. Any thread, wait-free. */
    void noteCabinetChange() noexcept { cabinetRequested.fetch_add (1, std::memory_order_acq_rel); }
    /** Whether the cabinet's last built responses (pending or heard) follow every
        change noted. Any thread, wait-free. */
    bool isCabinetCurrent() const noexcept
    {
        return cabinetBuilt.load (std::memory_order_acquire) == cabinetRequested.load (std::memory_order_acquire);
    }
    /** Asks for a cabinet rebuild when a change is outstanding. Message thread. */
    void wake();

    //==============================================================================
    /** The response file the user chose (UTF-8, empty for none) and whether it is
        resampled to the host rate. A request equal to the last one does nothing.
        Message thread (or the preparing thread). */
    void requestResponse (const std::string& path, bool resample);

    /** A response has been handed to the loader and should sound; false while none
        is loaded, after a failure or an empty path (the stage fades out on the
        response it played) and after a preparation reset the loader. Any thread. */
    bool isResponseActive() const noexcept { return responseActive.load (std::memory_order_acquire); }
    /** The outcome for the latest request: noPath also while a new file is being read. Any thread. */
    IRLoader2::LoadResult getResponseResult() const noexcept { return responseResult.load (std::memory_order_acquire); }
    /** Why the latest load failed; empty otherwise. Any thread but the audio thread. */
    std::string getResponseProblem() const;
    /** True once after each change of the result. Any thread. */
    bool takeResponseResultChanged() noexcept { return responseResultChanged.exchange (false, std::memory_order_acq_rel); }
    /** Reads and status calls made for response files since construction. */
    int getFileAccessCount() const noexcept { return fileAccesses.load (std::memory_order_relaxed); }

    //==============================================================================
    /** The cabinet and the loader to the caller alone, for a preparation. */
    [[nodiscard]] std::unique_lock<std::mutex> holdModules() { return std::unique_lock<std::mutex> (moduleLock); }
    /** With the modules held: builds the cabinet from its settings now. */
    void buildCabinetWhileHeld();
    /** With the modules held, after the loader was reset (its responses cleared for a
        new rate): the stage is silent until the worker has loaded the requested file
        again, and a file being shaped for the old rate is shaped again. */
    void responseLoaderWasReset();

    /** Wakes the worker for every outstanding change and waits until it has done
        all of them. For tests and offline tools; never on a real-time or host thread. */
    void finishPendingWork();

private:
    struct ResponseRequest
    {
        std::string path;
        bool resample = false;
        std::uint64_t serial = 0;
    };

    void run();
    bool hasWork (std::chrono::steady_clock::time_point now) const;
    void buildCabinet();
    void loadResponse (const ResponseRequest& request);
    void lookAtFailedFile (const ResponseRequest& request);
    void publish (IRLoader2::LoadResult result, const std::string& problem, bool active);
    bool isSuperseded (std::uint64_t serial) const noexcept { return latestSerial.load (std::memory_order_acquire) != serial; }
    std::string fileStampOf (const std::string& path);

    HalvorinCabinet& cabinet;
    IRLoader2& loader;
    const FileReader readFile;

    std::atomic<std::uint64_t> cabinetRequested { 0 };
    std::atomic<std::uint64_t> cabinetBuilt { 0 };

    std::atomic<bool> responseActive { false };
    std::atomic<IRLoader2::LoadResult> responseResult { IRLoader2::LoadResult::noPath };
    std::atomic<bool> responseResultChanged { false };
    std::atomic<int> fileAccesses { 0 };
    mutable std::mutex problemLock;
    std::string responseProblem; // under problemLock

    // held by a preparation, and by the worker while it builds or hands over
    std::mutex moduleLock;
    std::uint64_t rateEpoch = 0; // under moduleLock: counts the loader's resets

    // requests, under requestLock
    mutable std::mutex requestLock;
    std::condition_variable wakeUp;
    std::condition_variable idle;
    ResponseRequest requested;
    std::uint64_t handledSerial = 0;
    std::atomic<std::uint64_t> latestSerial { 0 };
    bool cabinetWanted = false;
    bool busy = false;
    bool stopping = false;
    // the failed file being watched for a change
    bool watching = false;
    std::string watchedStamp;
    std::chrono::steady_clock::time_point nextLook {};

    std::thread thread;
};

} // namespace halvorin
