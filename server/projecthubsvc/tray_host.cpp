#include "server/projecthubsvc/tray_host.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "core/shm/app_instance.h"
#include "core/text/printf.h"
#include "platform/os/cp1251.h"
#include "platform/os/descriptor.h"
#include "platform/os/folders.h"
#include "platform/os/stop_signals.h"
#include "server/projecthubsvc/service_host.h"
#include "server/projecthubsvc/tray_mode.h"

namespace velmora {
namespace {

constexpr std::string_view kInstanceName = "projecthub_service";

// The service runs on a thread of its own; the windows ask it how it is.
class HostThread {
public:
    HostThread() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) == 0) {
            stopRead_ = Descriptor{ends[0]};
            stopWrite_ = Descriptor{ends[1]};
        }
        thread_ = std::thread{[this] {
            TServiceHost host{{.stop = stopRead_.Fd()}};
            {
                const std::scoped_lock lock{mutex_};
                host_ = &host;
            }
            host.Run();
            const std::scoped_lock lock{mutex_};
            host_ = nullptr;
        }};
    }

    ~HostThread() {
        const char stop = 1;
        [[maybe_unused]] const ssize_t written = write(stopWrite_.Fd(), &stop, 1);
        thread_.join();
    }

    // Returns when the check is done, or at once when the service has stopped or stops first.
    void Check() {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> checked = done->get_future();
        {
            const std::scoped_lock lock{mutex_};
            if (host_ == nullptr) return;
            host_->RequestCheck([done] { done->set_value(); });
        }
        checked.wait();
    }

    TrayStatus Status() {
        const std::scoped_lock lock{mutex_};
        TrayStatus status;
        if (host_ == nullptr) return status;
        const ServiceStatus service = host_->Status();
        status.serverRunning = service.serverRunning;
        status.restarts = service.restarts;
        status.remoteAccess = service.remoteAccess;
        for (const SocketClient& client : service.clients) {
            status.clients.push_back({client.peer.address.Text(), client.peer.port, client.connectTime});
        }
        return status;
    }

private:
    Descriptor stopRead_;
    Descriptor stopWrite_;
    std::mutex mutex_;
    TServiceHost* host_ = nullptr;
    std::thread thread_;
};

}  // namespace

bool RunInTray(int argc, char** argv) {
    // A second tray instance ends at once, without a word.
    if (AppInitInstance(0, kInstanceName) != 1) return true;
    const std::filesystem::path path = InstallationFolder() / "lib" / kTrayModeLibrary;
    // Qt leaves threads and handlers behind, so the module stays mapped.
    void* const module = dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE);
    auto* const run =
        module != nullptr ? reinterpret_cast<decltype(&RunServiceTray)>(dlsym(module, "RunServiceTray")) : nullptr;
    if (run == nullptr) {
        const char* const reason = dlerror();
        const std::string text = StrPrintf(
            "Не удается запустить приложение из-за следующей ошибки:\r\r%s.\r\rВозможно, программа установлена "
            "некорректно или повреждена. Переустановите %s %s с помощью программы установки и попытайтесь снова."_cp,
            FromUtf8(reason != nullptr ? reason : path.c_str()), std::string_view{"Велмора-САУ"_cp},
            std::string_view{"4.0"});
        std::fprintf(stderr, "%s\n", ToUtf8(text).c_str());
        AppDoneInstance();
        return false;
    }
    int result = 0;
    {
        const int stopRequest = WatchStopSignals();
        HostThread host;
        const TrayModeHost windows{.status = [&host] { return host.Status(); },
                                   .check = [&host] { host.Check(); },
                                   .stopRequest = stopRequest};
        result = run(argc, argv, &windows);
    }
    AppDoneInstance();
    return result == 0;
}

}  // namespace velmora
