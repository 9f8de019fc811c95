#include "desktop/workbench/jobs/archive_update.h"

#include "desktop/workbench/jobs/project_backup.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/exception_handler.h"
#include "platform/base/format.h"
#include "platform/base/string_list.h"
#include "platform/os/cp1251.h"

namespace velmora {

TArchiveUpdateJob::TArchiveUpdateJob(ArchiveUpdateInputs inputs, TVelServerModule* projectModule,
                                     TVelServerModule* archiveModule)
    : Inputs{std::move(inputs)}, project_{projectModule}, archive_{archiveModule} {}

const JobTexts& TArchiveUpdateJob::Texts() const {
    static const JobTexts texts{
        .caption = "Обновление версии архива"_cp,
        .failureFormat = "Не удается обновить архив:\r\r%s."_cp,
        .cancelQuestion = "Вы действительно хотите отменить обновление?"_cp,
        .cancelling = "Отмена обновления..."_cp,
        .connectionLost = "Обновление не выполнено из-за разрыва соединения с сервером проектов."_cp,
        .logPrefix = "upd",
    };
    return texts;
}

bool TArchiveUpdateJob::LoadUpdateList(TJobController& wizard) {
    if (listLoaded_) return true;
    const ArchiveTarget& archive = Inputs.archive;
    TVelServerModule& module =
        archive_ != nullptr ? *archive_ : ServerModuleList().FindOrCreate(archive.nodeAddress, archive.archiveGuid);
    if (!ConnectNodeForJob(wizard, module, archive.nodeName)) return false;
    if (!OpenArchiveForJob(wizard, module, archive, true)) return false;
    std::string list;
    try {
        list = module.GetDatabase()->GetAvailableUpdates(currentVersion_);
    } catch (const std::exception& error) {
        CloseArchiveQuietly(module);
        wizard.Message({.text = Format("Не удается загрузить список обновлений:\r\r%s."_cp, std::string{error.what()}),
                        .icon = TMessageIcon::Error});
        return false;
    }
    RunIgnoringExceptions([&] { module.GetDatabase()->Disconnect(true); });
    CloseArchiveQuietly(module);
    TStringList items;
    items.SetCommaText(list);
    versions_.clear();
    for (int i = 0; i < items.Count(); ++i) versions_.push_back(items[i]);
    if (versions_.empty()) {
        wizard.Message({.text = Format("Архив \"%s\" имеет самую последнюю версию. Обновление версии этого архива "
                                       "не требуется."_cp,
                                       archive.archiveName),
                        .icon = TMessageIcon::Information});
    }
    listLoaded_ = true;
    return true;
}

bool TArchiveUpdateJob::Prepare(TJobController& wizard) {
    if (project_ == nullptr) project_ = &ServerModuleList().FindOrCreate(Inputs.serverName, Inputs.projectGuid);
    if (!ConnectForJob(wizard, *project_, "4.0.2") || !OpenProjectForJob(wizard, *project_, Inputs.projectName)) {
        return false;
    }
    const ArchiveTarget& archive = Inputs.archive;
    if (archive_ == nullptr) archive_ = &ServerModuleList().FindOrCreate(archive.nodeAddress, archive.archiveGuid);
    archive_->Disconnect(true);
    if (!ConnectNodeForJob(wizard, *archive_, archive.nodeName)) return false;
    LogInOnProjectForArchive(*archive_, *project_);
    if (!OpenArchiveForJob(wizard, *archive_, archive, true)) return false;
    const auto stop = [this] {
        CloseArchiveQuietly(*archive_);
        return false;
    };
    const TModalResult answer = wizard.Message(
        {.text = "ВНИМАНИЕ! Изменения, внесенные в архив в процессе обновления, не могут быть отменены.\r\rПеред "
                 "началом обновления настоятельно рекомендуется создать резервную копию существующго архива.\r\r"
                 "Продолжить обновление?"_cp,
         .icon = TMessageIcon::Warning,
         .buttons = {TModalResult::mrYes, TModalResult::mrNo},
         .defaultButton = TModalResult::mrNo});
    if (answer != TModalResult::mrYes) return stop();
    if (!LoginForJob(wizard, *project_, {}, kArchiveRight)) return stop();
    try {
        archive_->GetDatabase()->LockDatabase("Обновление версии архива"_cp);
        locked_ = true;
    } catch (const std::exception& error) {
        wizard.Message({.text = Format("Не удается заблокировать архив:\r\r%s."_cp, std::string{error.what()}),
                        .icon = TMessageIcon::Error});
        return stop();
    }
    return true;
}

std::int32_t TArchiveUpdateJob::Start(std::string& logFile) {
    const auto database = archive_->GetDatabase();
    database->SetUserName(project_->GetJournalUserName());
    logFile_.clear();
    const std::int32_t cancelId = database->Update(Inputs.toVersion, logFile_);
    logFile = logFile_;
    return cancelId;
}

void TArchiveUpdateJob::Release() {
    if (archive_ == nullptr || !archive_->IsConnected()) return;
    RunIgnoringExceptions([this] {
        if (locked_) archive_->GetDatabase()->UnlockDatabase();
        locked_ = false;
        archive_->GetDatabase()->Disconnect(true);
        archive_->CloseDatabase();
    });
}

void TArchiveUpdateJob::Close() {
    if (archive_ == nullptr || !archive_->IsConnected()) return;
    RunIgnoringExceptions([this] {
        if (!logFile_.empty()) archive_->GetAppServer()->FileDelete(logFile_);
        archive_->Disconnect(true);
    });
}

}  // namespace velmora
