#include "platform/firebird/service.h"

#include <optional>

#include "platform/firebird/client_call.h"
#include "platform/firebird/engine.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr unsigned short kLongestReply = 4096;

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
        status.Check(isc_service_attach(status, 0, name.c_str(), &handle_, block.Size(), block.Data()));
    }
    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;
    ~ServiceManager() { isc_service_detach(CallStatus{}, &handle_); }

    void Start(const ParameterBlock& action) {
        CallStatus status;
        status.Check(isc_service_start(status, &handle_, nullptr, action.Size(), action.Data()));
    }

    // The reply is the item, a length of two bytes and the value. A service that has ended sends an empty one.
    std::optional<std::string> Read(char item) {
        char reply[kLongestReply]{};
        CallStatus status;
        status.Check(isc_service_query(status, &handle_, nullptr, 0, nullptr, 1, &item, sizeof reply, reply));
        const std::string_view value = std::string_view{reply, sizeof reply}.substr(3, isc_vax_integer(reply + 1, 2));
        return value.empty() ? std::nullopt : std::optional{std::string{value}};
    }

    bool Run(ParameterBlock action, const ServiceOutput& output) {
        action.AddTag(isc_spb_verbose);
        Start(action);
        while (const auto line = Read(isc_info_svc_line)) {
            if (!output(FromUtf8(line->substr(0, line->find_last_not_of(' ') + 1)))) return false;
        }
        return true;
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
    return FromUtf8(ServiceManager{options}.Read(isc_info_svc_server_version).value_or(""));
}

bool DatabaseUserExists(const ServiceOptions& options, std::string_view userName) {
    ParameterBlock action;
    action.AddTag(isc_action_svc_display_user);
    ServiceManager manager{options};
    manager.Start(action);
    std::string users;
    while (const auto piece = manager.Read(isc_info_svc_get_users)) users += *piece;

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
    manager.Read(isc_info_svc_line);  // waits for the outcome
}

}  // namespace velmora
