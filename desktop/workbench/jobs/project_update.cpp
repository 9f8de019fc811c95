#include "desktop/workbench/jobs/project_update.h"

#include "desktop/workbench/jobs/project_backup.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/exception_handler.h"
#include "platform/base/format.h"
#include "platform/base/string_list.h"
#include "platform/os/cp1251.h"

namespace velmora {

TProjectUpdateJob::TProjectUpdateJob(ProjectUpdateInputs inputs, TVelServerModule* module)
    : Inputs{std::move(inputs)}, module_{module} {}

const JobTexts& TProjectUpdateJob::Texts() const {
    static const JobTexts texts{
        .caption = "Обновление версии проекта"_cp,
        .failureFormat = "Не удается обновить проект:\r\r%s."_cp,
        .cancelQuestion = "Вы действительно хотите отменить обновление?"_cp,
        .cancelling = "Отмена обновления..."_cp,
        .connectionLost = "Обновление не выполнено из-за разрыва соединения с сервером проектов."_cp,
        .logPrefix = "upd",
    };
    return texts;
}

bool TProjectUpdateJob::LoadUpdateList(TJobController& wizard) {
    if (listLoaded_) return true;
    // The list is read through the user's own session, which stays open: only the update itself ends it.
    TVelServerModule& module =
        module_ != nullptr ? *module_ : ServerModuleList().FindOrCreate(Inputs.serverName, Inputs.projectGuid);
    if (!ConnectForJob(wizard, module, "4.0.2")) return false;
    try {
        module.OpenProject();
        module.GetDatabase()->Connect();
    } catch (const std::exception& error) {
        wizard.Message({.text = Format("Не удается открыть проект \"%s\" на \"%s\":\r\r%s."_cp, Inputs.projectName,
                                       HostDisplayName(Inputs.serverName), std::string{error.what()}),
                        .icon = TMessageIcon::Error});
        return false;
    }
    std::string list;
    try {
        list = module.GetDatabase()->GetAvailableUpdates(currentVersion_);
    } catch (const std::exception& error) {
        wizard.Message({.text = Format("Не удается загрузить список обновлений:\r\r%s."_cp, std::string{error.what()}),
                        .icon = TMessageIcon::Error});
        return false;
    }
    TStringList items;
    items.SetCommaText(list);
    versions_.clear();
    for (int i = 0; i < items.Count(); ++i) versions_.push_back(items[i]);
    if (versions_.empty()) {
        wizard.Message({.text = Format("Проект \"%s\" имеет самую последнюю версию. Обновление версии этого проекта "
                                       "не требуется."_cp,
                                       Inputs.projectName),
                        .icon = TMessageIcon::Information});
    }
    listLoaded_ = true;
    return true;
}

bool TProjectUpdateJob::Prepare(TJobController& wizard) {
    // The pages the user changed would be closed with the session: they are offered for saving first, and a
    // cancel leaves everything as it was.
    if (Inputs.closeQuery && !Inputs.closeQuery()) return false;
    if (module_ == nullptr) module_ = &ServerModuleList().FindOrCreate(Inputs.serverName, Inputs.projectGuid);
    // The user's session with the project ends here: nobody may work in it while it changes.
    sessionTaken_ = true;
    module_->Disconnect(true);
    if (!ConnectForJob(wizard, *module_, "4.0.2") || !OpenProjectForJob(wizard, *module_, Inputs.projectName)) {
        return false;
    }
    const TModalResult answer = wizard.Message(
        {.text = "ВНИМАНИЕ! Изменения, внесенные в проект в процессе обновления, не могут быть отменены.\r\rПеред "
                 "началом обновления настоятельно рекомендуется создать резервную копию существующего проекта.\r\r"
                 "Продолжить обновление?"_cp,
         .icon = TMessageIcon::Warning,
         .buttons = {TModalResult::mrYes, TModalResult::mrNo},
         .defaultButton = TModalResult::mrNo});
    if (answer != TModalResult::mrYes) return false;
    if (!LoginForJob(wizard, *module_, {}, 0)) return false;
    try {
        module_->GetDatabase()->LockDatabase("Обновление версии проекта"_cp);
        locked_ = true;
    } catch (const std::exception& error) {
        wizard.Message({.text = Format("Не удается заблокировать проект:\r\r%s."_cp, std::string{error.what()}),
                        .icon = TMessageIcon::Error});
        return false;
    }
    return true;
}

std::int32_t TProjectUpdateJob::Start(std::string& logFile) {
    const auto database = module_->GetDatabase();
    database->SetUserName(module_->GetJournalUserName());
    logFile_.clear();
    const std::int32_t cancelId = database->Update(Inputs.toVersion, logFile_);
    logFile = logFile_;
    return cancelId;
}

void TProjectUpdateJob::Release() {
    if (!sessionTaken_ || module_ == nullptr || !module_->IsConnected()) return;
    RunIgnoringExceptions([this] {
        if (locked_) module_->GetDatabase()->UnlockDatabase();
        locked_ = false;
        module_->GetDatabase()->Disconnect(true);
    });
}

void TProjectUpdateJob::Close() {
    if (!sessionTaken_ || module_ == nullptr || !module_->IsConnected()) return;
    RunIgnoringExceptions([this] {
        if (locked_) module_->GetDatabase()->UnlockDatabase();
        if (!logFile_.empty()) module_->GetAppServer()->FileDelete(logFile_);
        module_->Disconnect(true);
    });
}

}  // namespace velmora
