#include "platform/firebird/service.h"

#include <chrono>
#include <thread>

#include "platform/firebird/client_call.h"
#include "platform/firebird/engine.h"
#include "platform/firebird/error.h"
#include "platform/firebird/service_reply.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr unsigned short kLongestReply = 4096;

// How long a service may go on running once it has nothing more to say: it is closing its files then. Set by a slow
// and busy machine, and only ever waited out when the engine stops answering.
constexpr auto kEndingPatience = std::chrono::seconds{60};
constexpr auto kEndingPoll = std::chrono::milliseconds{20};

// Receives each piece of a service's output, and returns false when it wants no more.
using ServicePieces = std::function<bool(std::string_view piece)>;

class ServiceManager {
public:
    explicit ServiceManager(const ServiceOptions& options) {
        PrepareEngine();
        ParameterBlock block;
        block.AddTag(isc_spb_version);
        block.AddTag(isc_spb_current_version);
        block.AddText(isc_spb_utf8_filename, "");
        block.AddText(isc_spb_user_name, ToUtf8(options.userName));
        if (!options.password.empty()) block.AddText(isc_spb_password, ToUtf8(options.password));

        const std::string name = options.server.empty() ? "service_mgr" : options.server + ":service_mgr";
        CallStatus status;
        const ISC_STATUS result = isc_service_attach(status, 0, name.c_str(), &handle_, block.Size(), block.Data());
        EndEngineAtExit();
        status.Check(result);
    }
    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;
    ~ServiceManager() { isc_service_detach(CallStatus{}, &handle_); }

    void Start(const ParameterBlock& action) {
        CallStatus status;
        status.Check(isc_service_start(status, &handle_, nullptr, action.Size(), action.Data()));
    }

    ServiceReply Query(std::string_view items) {
        char reply[kLongestReply]{};
        CallStatus status;
        status.Check(isc_service_query(status, &handle_, nullptr, 0, nullptr, static_cast<unsigned short>(items.size()),
                                       items.data(), sizeof reply, reply));
        const auto parsed = ParseServiceReply({reply, sizeof reply}, items.front());
        if (!parsed) throw EIBError{0, "The database server sent a reply that cannot be read"};
        return *parsed;
    }

    // Hands on the output of the started service until it has ended. An empty piece only says that there is nothing
    // to read now: the service may still be writing and closing its files, and a detached service is not stopped by
    // the engine but left running, so that it would go on writing after this has returned, or while the program
    // exits. So when `take` wants no more, the rest is read and dropped. Returns false when `take` stopped.
    bool ReadToEnd(char item, const ServicePieces& take) {
        const char items[] = {item, isc_info_svc_running};
        bool listening = true;
        auto deadline = std::chrono::steady_clock::now() + kEndingPatience;
        while (true) {
            const ServiceReply reply = Query({items, sizeof items});
            if (!reply.value.empty()) {
                if (listening) listening = take(reply.value);
                deadline = std::chrono::steady_clock::now() + kEndingPatience;
                continue;
            }
            if (reply.running == false) return listening;
            if (std::chrono::steady_clock::now() > deadline) {
                throw EIBError{0, "The database server's service has not ended"};
            }
            std::this_thread::sleep_for(kEndingPoll);
        }
    }

    bool Run(ParameterBlock action, const ServiceOutput& output) {
        action.AddTag(isc_spb_verbose);
        Start(action);
        return ReadToEnd(isc_info_svc_line, [&output](std::string_view line) {
            return output(FromUtf8(line.substr(0, line.find_last_not_of(' ') + 1)));
        });
    }

private:
    Utf8FileNames fileNames_;
    isc_svc_handle handle_ = 0;
};

}  // namespace

bool BackUpDatabase(const ServiceOptions& options, std::string_view database, std::string_view backupFile,
                    const ServiceOutput& output) {
    ParameterBlock action;
    action.AddTag(isc_action_svc_backup);
    action.AddLongText(isc_spb_dbname, ToUtf8(database));
    action.AddLongText(isc_spb_bkp_file, ToUtf8(backupFile));
    action.AddBareNumber(isc_spb_options, isc_spb_bkp_no_garbage_collect);
    return ServiceManager{options}.Run(action, output);
}

bool RestoreDatabase(const ServiceOptions& options, const std::vector<std::string>& backupFiles,
                     std::string_view database, const ServiceOutput& output) {
    ParameterBlock action;
    action.AddTag(isc_action_svc_restore);
    for (const std::string& file : backupFiles) action.AddLongText(isc_spb_bkp_file, ToUtf8(file));
    action.AddLongText(isc_spb_dbname, ToUtf8(database));
    // A backup names the files of its shadows, and must not choose where we write.
    action.AddBareNumber(isc_spb_options, isc_spb_res_create | isc_spb_res_no_shadow);
    return ServiceManager{options}.Run(action, output);
}

std::string ServiceServerVersion(const ServiceOptions& options) {
    constexpr char kVersion[] = {isc_info_svc_server_version};
    return FromUtf8(ServiceManager{options}.Query({kVersion, sizeof kVersion}).value);
}

bool DatabaseUserExists(const ServiceOptions& options, std::string_view userName) {
    ParameterBlock action;
    action.AddTag(isc_action_svc_display_user);
    ServiceManager manager{options};
    manager.Start(action);
    std::string users;
    manager.ReadToEnd(isc_info_svc_get_users,
                      [&users](std::string_view piece) { return !users.append(piece).empty(); });

    // The list holds a name in the same tagged form as a request does.
    ParameterBlock name;
    name.AddLongText(isc_spb_sec_username, ToUpperAscii(userName));
    return users.find(name.Data(), 0, name.Size()) != std::string::npos;
}

void AddDatabaseUser(const ServiceOptions& options, std::string_view userName, std::string_view password) {
    ParameterBlock action;
    action.AddTag(isc_action_svc_add_user);
    action.AddLongText(isc_spb_sec_username, ToUtf8(userName));
    action.AddLongText(isc_spb_sec_password, ToUtf8(password));
    ServiceManager manager{options};
    manager.Start(action);
    manager.ReadToEnd(isc_info_svc_line, [](std::string_view) { return true; });  // a refusal throws
}

}  // namespace velmora
