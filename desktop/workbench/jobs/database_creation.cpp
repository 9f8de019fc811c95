#include "desktop/workbench/jobs/database_creation.h"

#include "desktop/common/runtime_names/core_binding.h"
#include "desktop/workbench/jobs/project_backup.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/collation.h"
#include "platform/base/exception_handler.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/os/settings_store.h"
#include "platform/remote/errors.h"
#include "platform/remote/net/hosts.h"

namespace velmora {
namespace {

constexpr std::int32_t kSharedAttribute = 8;  // DB_ATTRIBUTE_SHARED

SettingsKey EditorSection(std::string_view section) {
    return SettingsKey{SettingsRoot::User,
                       std::string{kProductSettingsKey} + "\\ProjectEditor\\" + std::string{section}};
}

}  // namespace

bool DriverChoice::Load(TJobController& wizard, TVelServerModule& server, std::string_view minimumVersion,
                        const std::string& connectFailureFormat, const std::string& serverShown,
                        const std::string* backupDriver) {
    if (loaded) return true;
    try {
        server.ConnectServer(minimumVersion);
    } catch (const std::exception& error) {
        wizard.Message({.text = Format(connectFailureFormat, serverShown, std::string{error.what()}),
                        .icon = TMessageIcon::Error});
        return false;
    }
    drivers.clear();
    try {
        const auto appServer = server.GetAppServer();
        TStringList names;
        names.SetCommaText(appServer->GetDriverList());
        for (int i = 0; i < names.Count(); ++i) {
            const std::string name = names.Name(i).empty() ? names[i] : names.Name(i);
            if (backupDriver != nullptr && !appServer->GetCompatibilityTest(name, *backupDriver)) continue;
            drivers.push_back({name, appServer->GetDriverFilter(name)});
        }
    } catch (const std::exception&) {
        drivers.clear();
    }
    loaded = true;
    return true;
}

int DriverChoice::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < drivers.size(); ++i) {
        if (CompareText(drivers[i].name, name) == 0) return static_cast<int>(i);
    }
    return -1;
}

int DriverChoice::IndexForFile(std::string_view fileName) const {
    const std::string extension = ExtractFileExtEx(fileName, false);
    if (extension.empty()) return -1;
    for (std::size_t i = 0; i < drivers.size(); ++i) {
        const std::string& filter = drivers[i].filter;
        const std::size_t bar = filter.find('|');
        if (bar != std::string::npos && ContainsText(filter.substr(bar), "*." + extension)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string DriverExtension(std::string_view filter) {
    const std::size_t at = filter.find("|*.");
    if (at == std::string_view::npos) return {};
    const std::string_view rest = filter.substr(at + 2);
    return std::string{rest.substr(0, rest.find_first_of("; "))};
}

std::string DatabaseNameAfter(std::string_view databaseName, std::string_view objectName) {
    const std::string folder = ExtractParentPath(databaseName);
    const std::string extension = ExtractFileExtEx(databaseName, true);
    return folder + MakeValidFileName(objectName, '_') + extension;
}

std::string DatabaseNameWithExtension(std::string_view databaseName, std::string_view extension) {
    const std::string current = ExtractFileExtEx(databaseName, true);
    return std::string{databaseName.substr(0, databaseName.size() - current.size())} + std::string{extension};
}

std::string ConnectName(const std::string& shownOrTyped) {
    if (shownOrTyped == "Мой компьютер"_cp) return "127.0.0.1";
    return !shownOrTyped.empty() && IsLocalHostName(shownOrTyped) ? std::string{"127.0.0.1"} : shownOrTyped;
}

std::int32_t NextDefaultNumber(std::string_view section, std::string_view value) {
    return EditorSection(section).ReadInteger(value).value_or(0) + 1;
}

void SaveDefaultNumber(std::string_view section, std::string_view value, std::int32_t number) {
    RunIgnoringExceptions([&] { EditorSection(section).Write(value, SettingsValue{number}); });
}

ExistingFile AskAboutExistingFile(TJobController& wizard, IVelDatabase& database, const std::string& question,
                                  bool& connected) {
    connected = false;
    try {
        database.Connect();
        connected = true;
    } catch (const EDatabaseNotFound&) {
        return ExistingFile::None;
    } catch (const std::exception&) {
        // Something lies there that cannot be opened: it is the user's file until the user says otherwise.
    }
    const TModalResult answer = wizard.Message(
        {.text = question, .icon = TMessageIcon::Warning, .buttons = {TModalResult::mrYes, TModalResult::mrNo}});
    return answer == TModalResult::mrYes ? ExistingFile::Replace : ExistingFile::Keep;
}

bool RegisterNewProject(TJobController& wizard, TVelServerModule& module, const std::string& serverName,
                        const std::string& driverName, const std::string& databaseName, std::string& projectName,
                        std::string& projectGuid, bool& focusDatabase) {
    const auto list = module.GetProjectListIntf();
    try {
        list->AddNew(driverName, databaseName, {}, true, projectName, projectGuid);
        module.SetProjectGUID(projectGuid);
    } catch (const std::exception& error) {
        const std::string text = error.what();
        focusDatabase = text.find("База данных"_cp) != std::string::npos;
        wizard.Message({.text = text + ".", .icon = TMessageIcon::Error});
        return false;
    }
    if (IsLocalHostName(serverName)) return true;
    try {
        TStringList info;
        info.SetCommaText(list->GetProjectInfo(projectGuid));
        const std::int32_t attributes = StrToIntDef(info.Value("Attributes"), 0);
        info.SetValue("Attributes", std::to_string(attributes | kSharedAttribute));
        list->SetProjectInfo(projectGuid, info.CommaText());
    } catch (const std::exception& error) {
        wizard.Message(
            {.text = Format("Не удается включить общий доступ к проекту:\r\r%s.\r\rПосле создания проект будет "
                            "недоступен с других компьютеров в сети. Для включения общего доступа к проекту запустите "
                            "среду разработки на компьютере \"%s\", откройте проект и установите в свойствах проекта "
                            "флажок разрешения общего доступа."_cp,
                            std::string{error.what()}, serverName),
             .icon = TMessageIcon::Error});
    }
    return true;
}

}  // namespace velmora
