// The thread that runs the loads, so that the main thread answers commands and STOP while a server takes its time.
// It starts with the first load. The configuration is the worker's from Start until its outcome is taken.
#pragma once

#include <mutex>
#include <optional>
#include <thread>

#include "runtime/admin/loader/configuration.h"

namespace velmora {

class LoadWorker {
public:
    // Throws std::system_error, as does Start.
    explicit LoadWorker(LoadedConfiguration& configuration) : configuration_{configuration} {}
    ~LoadWorker();  // abandons a load in progress

    void Start();

    // Readable when the load has ended.
    int DoneFd() const { return done_.Fd(); }

    // Nothing when the load broke off for a fault of our own, such as a lack of memory.
    std::optional<LoadOutcome> TakeOutcome();

private:
    void Run();
    void RunLoad();

    LoadedConfiguration& configuration_;
    LocalEvent request_;
    LocalEvent done_;
    LocalEvent stop_;
    std::mutex loading_;
    std::optional<LoadOutcome> outcome_;
    std::jthread thread_;
};

}  // namespace velmora
