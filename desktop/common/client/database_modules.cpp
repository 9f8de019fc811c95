#include "desktop/common/client/database_modules.h"

#include "core/text/strings.h"
#include "platform/base/exception_handler.h"
#include "platform/base/format.h"
#include "platform/base/wait_cursor.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kProductName = "Велмора-САУ"_cp;

// What a database of one type is refused with.
struct Refusals {
    VELDBTYPE type;
    std::string_view unreadable;
    std::string_view otherType;
    std::string_view substituted;
    std::string_view outdated;
};

constexpr Refusals kProjectRefusals{
    .type = DB_TYPE_PROJECT,
    .unreadable =
        "Проект не является правильным проектом %s или доступ к проекту запрещен настройками безопасности "
        "сервера баз данных"_cp,
    .otherType = "Проект не является правильным проектом %s или формат не поддерживается"_cp,
    .substituted =
        "Обнаружена подмена базы данных проекта. Для продолжения работы с проектом восстановите его "
        "оригинальную базу данных"_cp,
    .outdated = "База данных проекта имеет устаревший формат (версия проекта %s, требуется версия %s или выше)"_cp,
};

constexpr Refusals kArchiveRefusals{
    .type = DB_TYPE_ARCHIVE,
    .unreadable =
        "Архив не является правильным архивом %s или доступ к архиву запрещен настройками безопасности "
        "сервера баз данных"_cp,
    .otherType = "Архив не является правильным архивом %s или формат не поддерживается"_cp,
    .substituted =
        "Обнаружена подмена базы данных архива. Для продолжения работы с архивом восстановите его "
        "оригинальную базу данных"_cp,
    .outdated = "База данных архива имеет устаревший формат (версия архива %s, требуется версия %s или выше)"_cp,
};

// Reads a database's version records in one transaction, which it rolls back.
class Inspection {
public:
    Inspection(std::shared_ptr<IVelDatabase> database, const Refusals& refusals)
        : database_(std::move(database)), refusals_(refusals) {
        database_->Connect();
        database_->StartTransaction();
    }
    Inspection(const Inspection&) = delete;
    Inspection& operator=(const Inspection&) = delete;
    ~Inspection() {
        RunIgnoringExceptions([this] { database_->Rollback(); });
    }

    void RequireType() const {
        const std::string type = database_->GetVersion("DATABASE_TYPE");
        if (type.empty()) throw Exception{Format(refusals_.unreadable, kProductName)};
        if (type != std::to_string(refusals_.type)) throw Exception{Format(refusals_.otherType, kProductName)};
    }

    void RequireGuid(const std::string& guid) const {
        if (database_->GetVersion("DATABASE_GUID") != guid) throw Exception{std::string{refusals_.substituted}};
    }

    void RequireOwner(const std::string& projectGuid) const {
        if (database_->GetVersion("PROJECT_GUID") == projectGuid) return;
        throw Exception{"База данных архива принадлежит другому проекту"_cp};
    }

    void RequireVersion(std::string_view required) const {
        if (required.empty()) return;
        const std::string version = database_->GetVersion("DATABASE");
        if (StrCompareVersions(version, required) > 0) throw Exception{Format(refusals_.outdated, version, required)};
    }

private:
    std::shared_ptr<IVelDatabase> database_;
    const Refusals& refusals_;
};

}  // namespace

void TVelProjectDataModule::OpenProject(std::string_view requiredDatabaseVersion,
                                        std::string_view requiredServerVersion) {
    Connect(requiredServerVersion);
    const WaitCursor busy;
    try {
        GetProjectListIntf()->Open(ProjectGUID);
        CheckProject(requiredDatabaseVersion);
        GetDatabase()->Disconnect(/*force=*/false);
    } catch (...) {
        // By force, so that the server's pool does not keep a wrong file open.
        if (IsConnected()) RunIgnoringExceptions([this] { GetDatabase()->Disconnect(/*force=*/true); });
        CloseProject();
        Disconnect();
        throw;
    }
}

void TVelProjectDataModule::CheckProject(std::string_view requiredVersion) {
    const Inspection project{GetDatabase(), kProjectRefusals};
    project.RequireType();
    project.RequireGuid(ProjectGUID);
    project.RequireVersion(requiredVersion);
}

void TVelArchiveDataModule::OpenArchive(std::string_view requiredDatabaseVersion,
                                        std::string_view requiredServerVersion) {
    Connect(requiredServerVersion);
    const WaitCursor busy;
    try {
        OpenDatabase(DB_TYPE_ARCHIVE, DriverName, DatabaseName, Params, DB_ATTRIBUTE_NORMAL, ArchiveName, ArchiveGUID);
        CheckArchive(requiredDatabaseVersion);
        GetDatabase()->Disconnect(/*force=*/false);
    } catch (...) {
        CloseArchive();
        Disconnect();
        throw;
    }
}

void TVelArchiveDataModule::CheckArchive(std::string_view requiredVersion) {
    const Inspection archive{GetDatabase(), kArchiveRefusals};
    archive.RequireType();
    if (!ArchiveGUID.empty()) archive.RequireGuid(ArchiveGUID);
    if (!ProjectGUID.empty()) archive.RequireOwner(ProjectGUID);
    archive.RequireVersion(requiredVersion);
}

}  // namespace velmora
