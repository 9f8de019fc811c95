#include "server/projecthub/conf/conf_client.h"

#include "core/time/date_time.h"
#include "platform/base/scope_exit.h"
#include "platform/base/strings.h"
#include "runtime/admin/protocol/frames.h"
#include "server/projecthub/clients/app_server.h"
#include "server/projecthub/connection/secrets.h"
#include "server/projecthub/hub.h"
#include "server/projecthub/setup/stamps.h"

namespace velmora {
namespace {

constexpr std::chrono::seconds kNodeLookupTimeout{2};

// Turns a failure of `work` into a refusal, worded by the pattern.
template <class Work>
auto OrRefuse(std::string_view pattern, const Work& work) {
    try {
        return work();
    } catch (const EConfRefusal&) {
        throw;
    } catch (const Exception& error) {
        throw EConfRefusal{Format(pattern, error.Message())};
    }
}

}  // namespace

TConfClient::~TConfClient() {
    hub_.watchers.Forget(link_.Number());
}

void TConfClient::Serve() {
    try {
        for (;;) Dispatch(ReceiveRequest());
    } catch (const EConfLinkClosed& end) {
        link_.Log("%s", end.Message());
        if (end.ClosedBy() == EConfLinkClosed::By::Failure) link_.Log("%s", kConfLinkClosedHere);
    } catch (const EConfViolation& violation) {
        link_.Log("%s", violation.Message());
        link_.Log("%s", kConfLinkClosedHere);
    } catch (const std::exception& error) {
        link_.Log("%s.", error.what());
        link_.Log("%s", kConfLinkClosedHere);
    }
}

ConfRequest TConfClient::ReceiveRequest() {
    ConfFrame head;
    link_.Receive(WritableBytesOf(head));
    const ConfCommand command = head.command;
    const std::int32_t length = head.length;
    const bool isRenewal = command == ConfCommand::Watch && watchedGuid_ && length == sizeof(ConfProjectGuid);
    if (IsKnownConfCommand(command) && command != ConfCommand::Time && !isRenewal) {
        link_.Log("Принята команда %d, длина строки запроса %d байт"_cp, command, ConfLoggedLength(head));
    }
    Bytes body(ConfBodySize(head));
    link_.Receive(body);
    return ParseConfRequest(head, body);
}

void TConfClient::Dispatch(const ConfRequest& request) {
    using enum ConfCommand;
    try {
        switch (request.command) {
            case OpenOld:
            case Open: return OpenProject(request);
            case CloseOld:
            case Close: return CloseProject(request);
            case TableOld:
            case Table: return SendRows(request);
            case RecordOld:
            case Record: return SendBlobs(request);
            case Time: return SendTime();
            case Projects: return SendProjects();
            case Nodes: return SendNodes(request.text);
            case Watch: return WatchProject(request.text);
            case Changed: break;
        }
    } catch (const EConfRefusal& refusal) {
        link_.Log("%s", ReplaceLineBreaks(refusal.Message()));
        link_.Reply(ConfErrorFor(request.command, refusal.Message()));
    }
}

void TConfClient::OpenProject(const ConfRequest& request) {
    link_.Log("Открытие проекта %s"_cp, request.text);
    OrRefuse("Ошибка открытия проекта. %s"_cp, [&] { BindProject(request.text); });
    link_.Reply(ConfBareFrame(request.command));
    link_.Log("Проект открыт"_cp);
}

void TConfClient::CloseProject(const ConfRequest& request) {
    server_.reset();
    link_.Reply(ConfBareFrame(request.command));
    link_.Log("Проект закрыт"_cp);
}

void TConfClient::SendRows(const ConfRequest& request) {
    link_.Log("Выполняется запрос \"%s\", таблица %d"_cp, request.text, request.tableNumber);
    OrRefuse("Ошибка определения максимального количества записей. %s."_cp, [&] { LogRowLimit(request.tableNumber); });
    SendResult(request, [&](SqlStatement& query, const WithheldColumns& withheld) {
        return EncodeRows(query, link_.StopDescriptor(), withheld);
    });
}

void TConfClient::SendBlobs(const ConfRequest& request) {
    link_.Log("Выполняется запрос \"%s\", таблица %d"_cp, request.text, request.tableNumber);
    SendResult(request, EncodeBlobs);
}

void TConfClient::SendTime() {
    link_.Log("Получен запрос времени сервера"_cp);
    const double now = DtGetUtcTime();
    link_.Reply(BytesOf(ConfFrame{ConfCommand::Time, static_cast<std::int32_t>(DtDateTimeToUnixTime(now))}));
    link_.Log("Отправлен пакет со временем сервера (время %s UTC)"_cp, FullStamp(now));
}

void TConfClient::SendProjects() {
    link_.Log("Получен запрос списка проектов сервера"_cp);
    TStringList projects;
    OrRefuse("Ошибка получения списка проектов. %s."_cp, [&] {
        projects.SetCommaText(Server().ProjectList()->GetProjectList(DB_ATTRIBUTE_SHARED | DB_ATTRIBUTE_NORMAL));
    });
    SendList(ConfCommand::Projects, projects.Text(), "Отправлен список проектов сервера (%0.0n байт)"_cp);
}

void TConfClient::SendNodes(const std::string& projectGuid) {
    constexpr char kQuery[] = "SELECT NODE_ID, NODE_NAME FROM CFG_NODES WHERE CONFIG_ID = 1 ORDER BY NODE_ID";
    link_.Log("Получен запрос списка узлов проекта %s"_cp, projectGuid);
    TStringList nodes;
    OrRefuse("Ошибка получения списка узлов. %s."_cp, [&] {
        const ScopeExit close{[&] { server_.reset(); }};
        for (const SqlRow& row : QueryRows(BindProject(projectGuid), kQuery)) {
            nodes.Add(Format("%d=%s", row[0].AsInteger(), row[1].AsText()));
        }
    });
    SendList(ConfCommand::Nodes, nodes.Text(), "Отправлен список узлов проекта (%0.0n байт)"_cp);
}

void TConfClient::WatchProject(const std::string& projectGuid) {
    link_.ExpectTraffic();
    if (std::exchange(watchedGuid_, projectGuid) != projectGuid) link_.Log("Используется проект %s"_cp, projectGuid);
    // A node that has its acknowledgement misses no change, and hears of none before it.
    link_.BeginReply();
    hub_.watchers.Watch(link_.Number(), link_, projectGuid);
    link_.Reply(ConfBareFrame(ConfCommand::Watch));
}

TAppServer& TConfClient::Server() {
    if (!server_) {
        server_ = std::make_shared<TAppServer>(hub_, ClientOrigin{link_.Address(), true});
        server_->SetClientName(link_.Address() + "\\runtime");
    }
    return *server_;
}

// A node by the addresses that the applied configuration gives the project's nodes, exactly: another address of the
// same computer is not the node's, and a loopback address stands for none of the computer's others.
bool TConfClient::PeerIsNode() {
    if (isNode_) return *isNode_;
    constexpr char kQuery[] = "SELECT TCP_A1, TCP_B1, TCP_A2, TCP_B2 FROM CFG_NODES WHERE CONFIG_ID = 0";
    const std::optional<IpAddress> peer = IpAddress::Parse(link_.Address());
    const auto isPeer = [&](IpAddress address) { return address == *peer; };
    const auto isNodeAddress = [&](const SqlValue& configured) {
        const std::string host{Trim(configured.AsText())};
        return !host.empty() &&
               std::ranges::any_of(ResolveHost(host, {.deadline = kNodeLookupTimeout}).addresses, isPeer);
    };
    try {
        const std::vector<SqlRow> nodes =
            peer ? QueryRows(Server().Database().Snapshot(), kQuery) : std::vector<SqlRow>{};
        isNode_ =
            std::ranges::any_of(nodes, [&](const SqlRow& row) { return std::ranges::any_of(row, isNodeAddress); });
    } catch (const Exception&) {
        isNode_ = false;  // a database without nodes' addresses has no nodes to give them to
    }
    return *isNode_;
}

// Starts a new snapshot, also of the project that is open already.
SqlTransaction& TConfClient::BindProject(const std::string& projectGuid) {
    isNode_.reset();
    try {
        Server().ProjectList()->Open(projectGuid);
        server_->Database().Disconnect(false);
        return server_->Database().Snapshot();
    } catch (const Exception&) {
        server_.reset();
        throw;
    }
}

void TConfClient::LogRowLimit(int tableNumber) {
    const SqlValue limit = QueryValue(Server().Database().Snapshot(),
                                      "SELECT MAX_ROWS FROM SYS_MAX_ROWS WHERE TABLE_ID = ?", {tableNumber});
    if (limit.IsNull()) return link_.Log("Максимальное количество записей таблицы не ограничено"_cp);
    link_.Log("Максимальное количество записей таблицы %d"_cp, limit.AsInteger());
}

void TConfClient::SendResult(const ConfRequest& request, const Encoder& encode) {
    link_.Log("Загрузка данных из таблицы"_cp);
    bool withheldAny = false;
    const ConfTable table = OrRefuse("Ошибка выполнения запроса. %s."_cp, [&] {
        const bool isNode = PeerIsNode();
        if (!isNode) RefuseSecretQuery(request.text);
        if (TakesNumbers(request.text)) throw EInvalidOperation{"Запрос не может выдавать номера"_cp};
        SqlStatement query{Server().Database().Snapshot(), request.text};
        if (query.Columns().empty()) throw EInvalidOperation{"Запрос не возвращает записей"_cp};
        query.Execute();
        return encode(query, [&](const SqlColumn& column) {
            const bool withheld = !isNode && IsSecretColumn(column);
            withheldAny = withheldAny || withheld;
            return withheld;
        });
    });
    if (withheldAny) {
        link_.Log("Пароли пользователей не переданы: адрес %s не принадлежит ни одному узлу проекта"_cp,
                  link_.Address());
    }
    link_.Log("Данные таблицы загружены, получено %d записей"_cp, table.recordCount);
    link_.Reply(ConfTableHeadFor(request.command, table), table.records);
    link_.Log("Отправлен заголовок таблицы из %d полей (%0.0n байт)"_cp, table.fields.size(),
              static_cast<double>(std::span{table.fields}.size_bytes()));
    link_.Log("Отправлено %d записей по %d байт (%0.0n байт)"_cp, table.recordCount, table.RecordSize(),
              static_cast<double>(table.records.size()));
}

void TConfClient::SendList(ConfCommand command, std::string_view lines, std::string_view logPattern) {
    const Bytes reply = ConfTextReply(command, lines);
    link_.Reply(reply);
    link_.Log(logPattern, static_cast<double>(reply.size()));
}

}  // namespace velmora
