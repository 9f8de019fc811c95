// Configuration check and apply of a project item. Both write a running report into the output pane and end with one
// message box through the tree source. Every database step of an apply runs in one transaction of the project
// database, so a refusal, a check with errors or a failure before the commit leaves the applied version as it was.
#include <array>
#include <unordered_set>

#include "core/time/date_time.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/source/project_item.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/collation.h"
#include "platform/base/exception.h"
#include "platform/base/exception_handler.h"
#include "platform/base/guid.h"
#include "platform/base/strings.h"
#include "platform/base/wait_cursor.h"
#include "platform/os/cp1251.h"
#include "platform/remote/net/hosts.h"
#include "server/interfaces/constants.h"

namespace velmora {
namespace {

constexpr char kNotifyServerVersion[] = "4.0.2.272";
constexpr std::array<const char*, 4> kNodeAddressFields = {"TCP_A1", "TCP_A2", "TCP_B1", "TCP_B2"};
constexpr int kNodeLookupClone = 1;

enum class CheckState { UnexpectedError, Cancelled, Errors, Passed };
enum class ApplyState { Applied, Cancelled, CheckErrors, UnexpectedError, Refused, NodesMissing };

void OutputClearAndShow() {
    if (const auto& clear = TreeServices().outputClear) clear();
    if (const auto& show = TreeServices().outputShow) show();
}

void Output(const std::string& line) {
    if (const auto& add = TreeServices().outputAdd) add(line);
}

// The check or apply of a run has its own stop: the state is already set and the pane written.
class EStopRun : public EAbort {};

std::array<std::string, 4> NodeAddresses(const TDataSet& row) {
    std::array<std::string, 4> addresses;
    for (std::size_t i = 0; i < kNodeAddressFields.size(); ++i) {
        addresses[i] = row.FieldByName(kNodeAddressFields[i]).AsString();
    }
    return addresses;
}

std::string FirstAddress(const std::array<std::string, 4>& addresses) {
    for (const std::string& address : addresses) {
        if (!address.empty()) return address;
    }
    return {};
}

// Local addresses are looked up once a run: a name may take seconds to resolve.
class LocalAddresses {
public:
    bool Is(const std::string& address) {
        if (address.empty()) return false;
        const auto found = known_.find(address);
        if (found != known_.end()) return found->second;
        const bool local = IsLocalAddress(address);
        known_.emplace(address, local);
        return local;
    }
    bool Any(const std::array<std::string, 4>& addresses) {
        return std::ranges::any_of(addresses, [this](const std::string& address) { return Is(address); });
    }

private:
    std::unordered_map<std::string, bool> known_;
};

}  // namespace

void TProjectItem::CheckConfiguration() {
    TWorkbenchTreeSource* const source = GetTreeSource();
    const WaitCursor wait;
    OutputClearAndShow();
    Output(Format("Начата проверка конфигурации: проект \"%s\" на \"%s\""_cp, ItemName(), GetServerDisplayName()));
    CheckState result = CheckState::UnexpectedError;
    try {
        ReloadChildren(false);
        if (!CloseQueryWithChildren()) {
            Output("Проверка конфигурации отменена пользователем"_cp);
            result = CheckState::Cancelled;
        } else {
            TVelServerModule& module = ServerModule();
            const auto database = module.GetDatabase();
            database->Connect();
            try {
                database->StartTransaction();
                ConfigCheckCounts counts;
                module.CheckConfiguration(counts);
                result = counts.errors > 0 ? CheckState::Errors : CheckState::Passed;
            } catch (...) {
                RunIgnoringExceptions([&] { database->Rollback(); });
                RunIgnoringExceptions([&] { database->Disconnect(false); });
                throw;
            }
            RunIgnoringExceptions([&] { database->Rollback(); });
            database->Disconnect(false);
        }
    } catch (const EAbort&) {
    } catch (const std::exception& error) {
        Output(Format("НЕОЖИДАННАЯ ОШИБКА: %s"_cp, ReplaceLineBreaks(error.what())));
        Output("Проверка конфигурации прервана из-за неожиданной ошибки"_cp);
        result = CheckState::UnexpectedError;
    }
    if (result != CheckState::Cancelled) RunIgnoringExceptions([&] { ReloadChildren(true); });
    Changed(true);
    if (source == nullptr) return;
    struct Ending {
        std::string_view text;
        TMessageIcon icon;
    };
    static const Ending kEndings[] = {
        {"Проверка конфигурации прервана из-за неожиданной ошибки"_cp, TMessageIcon::Error},
        {"Проверка конфигурации отменена пользователем"_cp, TMessageIcon::Warning},
        {"В конфигурации найдены ошибки"_cp, TMessageIcon::Warning},
        {"Проверка конфигурации завершена"_cp, TMessageIcon::Information},
    };
    const Ending& ending = kEndings[static_cast<int>(result)];
    source->MessageBox({.text = std::string{ending.text} + ".", .icon = ending.icon});
}

void TProjectItem::ApplyConfiguration() {
    TWorkbenchTreeSource* const source = GetTreeSource();
    const WaitCursor wait;
    OutputClearAndShow();
    Output(Format("Начата загрузка конфигурации: проект \"%s\" на \"%s\""_cp, ItemName(), GetServerDisplayName()));
    ApplyState result = ApplyState::Applied;
    int notified = 0;
    int unreachable = 0;
    const auto ask = [&](std::string_view text) {
        return source != nullptr &&
               source->MessageBox({.text = std::string{text},
                                   .icon = TMessageIcon::Warning,
                                   .buttons = {TModalResult::mrYes, TModalResult::mrNo}}) == TModalResult::mrYes;
    };
    const auto stop = [&](ApplyState why, std::string_view line) {
        Output(std::string{line});
        result = why;
        throw EStopRun{};
    };
    const auto cancelled = "Загрузка конфигурации отменена пользователем"_cp;

    const auto saveVersion = [&](TVelServerModule& module) {
        const auto database = module.GetDatabase();
        database->Connect();
        try {
            database->StartTransaction();
            Output("Проверка наличия изменений конфигурации..."_cp);
            if (!module.HasConfigChanges(true)) {
                Output("Изменений конфигурации не обнаружено"_cp);
                if (!ask("Изменений конфигурации не обнаружено.\r\rПродолжить загрузку?"_cp)) {
                    stop(ApplyState::Refused, cancelled);
                }
            }
            ConfigCheckCounts counts;
            module.CheckConfiguration(counts);
            RunIgnoringExceptions([&] { Changed(true); });
            if (counts.errors > 0) {
                stop(ApplyState::CheckErrors,
                     "Во время проверки в конфигурации обнаружены ошибки. Загрузка конфигурации прервана"_cp);
            }
            if (counts.warnings > 0 &&
                !ask("Во время проверки конфигурации обнаружены предупреждения.\r\rИгнорировать предупреждения и "
                     "продолжить загрузку?"_cp)) {
                stop(ApplyState::Refused, cancelled);
            }
            Output("Сохранение версии конфигурации для загрузки на узлы..."_cp);
            TClientDataSet2& apply = module.DataSet("PROC_CFG_APPLY");
            apply.Request.params.Set("APPLY_GUID", CreateGUIDText());
            apply.Request.params.Set("APPLY_TIME", DtGetUtcTime());
            apply.Request.params.Set("APPLY_USER", module.GetJournalUserName());
            apply.Request.params.Set("APPLY_COMMENT",
                                     Format("Загрузка конфигураци, ошибок %d, предупреждений %d, подсказок %d"_cp,
                                            counts.errors, counts.warnings, counts.hints));
            apply.Execute();
            database->Commit();
        } catch (...) {
            RunIgnoringExceptions([&] { database->Rollback(); });
            RunIgnoringExceptions([&] { database->Disconnect(false); });
            throw;
        }
        database->Disconnect(false);
    };

    const auto notifyNodes = [&](TVelServerModule& module) {
        Output("Загрузка конфигурации на узлы..."_cp);
        module.GetAppServer()->Broadcast(0, CM_CONFIG_APPLY, 0, 0, ProjectGUID);
        module.ConnectServer(kNotifyServerVersion);
        TStringList replies;
        replies.SetCommaText(module.GetDatabase()->Forceupdate());
        // The addresses of the nodes that answered, whatever their case.
        std::unordered_set<std::string, CaselessHash, CaselessEqual> answered;
        for (int i = 0; i < replies.Count(); ++i) answered.insert(replies.Name(i));
        TClientDataSet2& nodes = module.DataSet("CFG_NODES");
        module.RefreshDataSet(nodes);
        TClientDataSet2& rows = nodes.GetDetailDataSet(kNodeLookupClone);
        rows.SetFiltered(false);
        LocalAddresses local;
        for (int i = replies.Count() - 1; i >= 0; --i) {
            std::string address = replies.Name(i);
            const std::string reason = replies.ValueFromIndex(i);
            std::string nodeName;
            const bool fromHere = local.Is(address);
            for (rows.First(); !rows.Eof(); rows.Next()) {
                const std::array<std::string, 4> addresses = NodeAddresses(rows);
                const bool exact = std::ranges::find(addresses, address) != addresses.end();
                if (!exact && !(fromHere && local.Any(addresses))) continue;
                if (!exact) address = FirstAddress(addresses);
                for (const std::string& each : addresses) {
                    if (!each.empty()) answered.insert(each);
                }
                nodeName = rows.FieldByName("NODE_NAME").AsString();
                break;
            }
            if (!reason.empty()) {
                Output(nodeName.empty() ? Format("ОШИБКА: Узел \"%s\" - %s."_cp, address, reason)
                                        : Format("ОШИБКА: Узел \"%s\" (%s) - %s."_cp, nodeName, address, reason));
                result = ApplyState::NodesMissing;
            } else {
                Output(nodeName.empty() ? Format("Узел \"%s\" - конфигурация на данный узел загружается"_cp, address)
                                        : Format("Узел \"%s\" (%s) - конфигурация на данный узел загружается"_cp,
                                                 nodeName, address));
                ++notified;
            }
        }
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const std::array<std::string, 4> addresses = NodeAddresses(rows);
            const std::string address = FirstAddress(addresses);
            if (address.empty()) continue;
            if (std::ranges::any_of(addresses, [&](const std::string& each) { return answered.contains(each); })) {
                continue;
            }
            Output(
                Format("ОШИБКА: Узел \"%s\" (%s) - Не подключен к серверу проектов, конфигурация на данный узел "
                       "не загружена"_cp,
                       rows.FieldByName("NODE_NAME").AsString(), address));
            ++unreachable;
            result = ApplyState::NodesMissing;
        }
    };

    try {
        try {
            ReloadChildren(false);
            if (!CloseQueryWithChildren()) stop(ApplyState::Cancelled, cancelled);
            TVelServerModule& module = ServerModule();
            saveVersion(module);
            Output("Версия конфигурации для загрузки сохранена успешно"_cp);
            try {
                notifyNodes(module);
            } catch (const std::exception& error) {
                Output(Format("ОШИБКА: %s."_cp, ReplaceLineBreaks(error.what())));
                result = ApplyState::NodesMissing;
            }
        } catch (const EAbort&) {
            if (result == ApplyState::Applied) result = ApplyState::Refused;
        } catch (const std::exception& error) {
            Output(Format("Неожиданная ошибка: %s"_cp, ReplaceLineBreaks(error.what())));
            Output("Загрузка конфигурации прервана из-за неожиданной ошибки"_cp);
            result = ApplyState::UnexpectedError;
        }
        if (result == ApplyState::Applied || result == ApplyState::NodesMissing) {
            Output(Format("Загрузка конфигурации завершена: узлов %d, нет связи %d"_cp, notified, unreachable));
        }
        if (source != nullptr) {
            switch (result) {
                case ApplyState::Applied:
                    source->MessageBox(
                        {.text = "Загрузка конфигурации завершена."_cp, .icon = TMessageIcon::Information});
                    break;
                case ApplyState::Cancelled:
                    source->MessageBox({.text = cancelled + std::string{"."}, .icon = TMessageIcon::Warning});
                    break;
                case ApplyState::CheckErrors:
                    source->MessageBox({.text = "Во время проверки в конфигурации обнаружены ошибки. Загрузка "
                                                "конфигурации прервана."_cp,
                                        .icon = TMessageIcon::Error});
                    break;
                case ApplyState::UnexpectedError:
                    source->MessageBox({.text = "Загрузка конфигурации прервана из-за неожиданной ошибки."_cp,
                                        .icon = TMessageIcon::Error});
                    break;
                case ApplyState::Refused: break;  // the user has just answered a question
                case ApplyState::NodesMissing:
                    source->MessageBox(
                        {.text = "Загрузка конфигурации завершена.\r\rСвязь с некоторыми узлами проекта отсутствует. "
                                 "На эти узлы конфигурация будет загружена после их перезагрузки или после повторной "
                                 "команды загрузки."_cp,
                         .icon = TMessageIcon::Warning});
                    break;
            }
        }
    } catch (...) {
        // Whatever escapes, the tree shows what the server now holds.
        RunIgnoringExceptions([&] { ReloadChildren(true); });
        RunIgnoringExceptions([&] { Changed(true); });
        throw;
    }
    // Kept editors stay as they are: a cancelled run reloads nothing, or their edits would be replaced.
    if (result != ApplyState::Cancelled) RunIgnoringExceptions([&] { ReloadChildren(true); });
    Changed(true);
}

}  // namespace velmora
