#include "server/projecthub/testing/hub_client.h"

#include "core/digest/digests.h"
#include "core/digest/password.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/remote/activation.h"

namespace velmora {
namespace {

constexpr std::int32_t kFileBlock = 64 << 10;

void Require(bool condition, const std::string& failure) {
    if (!condition) throw Exception{failure};
}

std::string EmptyPasswordDigest() {
    return MD5ToStr(MD5String(""));
}

}  // namespace

ChildProcess StartHub(const std::vector<std::string>& switches) {
    const std::filesystem::path socket = RequireClassFile(kAppServerClassId).SocketPath();
    const auto answers = [&] { return StreamSocket{}.ConnectLocal(socket, {kPatience}) == IoStatus::Ok; };
    // A server that an earlier client started on demand leaves once its last client has gone, which a loaded machine
    // lets take a while. Until then it keeps the socket, a new one ends at once, and the caller's server would be
    // the other one.
    Require(WaitUntil([&] { return !answers(); }), "another projecthub still serves this home");
    std::vector<std::string> words{"projecthub"};
    words.insert(words.end(), switches.begin(), switches.end());
    ChildProcess hub{words};
    const bool listens = WaitUntil([&] { return answers() || !hub.IsRunning(); }) && hub.IsRunning();
    Require(listens, "projecthub did not start: " + hub.Errors());
    return hub;
}

struct HubClient::Listener : IVelServerCallback {
    void OnMessage(std::int32_t, std::int32_t msg, std::int32_t state, std::int32_t position,
                   const std::string& text) override {
        if (msg != CM_PROGRESS_STATE) return;
        percent = std::max(percent, position);
        if (state != DB_PROGRESS_STILL_ACTIVE) outcome = {state, text};
    }

    int percent = 0;
    std::optional<JobOutcome> outcome;
};

HubClient::HubClient()
    : listener_{std::make_shared<Listener>()},
      connection_{RemoteConnection::OpenLocal(kAppServerProgId, {.callbacks = callbacks_})},
      server{connection_.Create<IVelAppServer>(kAppServerProgId)},
      projects{server->ProjectList()},
      database{server->ActiveDatabase()} {
    server->RegisterCallback(1, listener_);
}

std::string HubClient::CreateProject(const std::string& name, const std::filesystem::path& file,
                                     const std::string& driver) {
    std::string givenName = name;
    std::string guid;
    projects->AddNew(driver, file, "", true, givenName, guid);
    CreateDatabase();
    database->UnlockDatabase();
    return guid;
}

void HubClient::CreateArchive(const std::filesystem::path& file) {
    OpenArchive(file);
    CreateDatabase();
}

void HubClient::OpenArchive(const std::filesystem::path& file) {
    std::string name;
    std::string guid;
    server->OpenDatabase(DB_TYPE_ARCHIVE, kEmbedded, file, "", 0, name, guid);
}

void HubClient::CreateDatabase() {
    std::string log;
    database->CreateDatabase(NewPasswd(EmptyPasswordDigest()), "", log);
    const JobOutcome outcome = FinishJob();
    Require(outcome.state == DB_PROGRESS_COMPLETE, ToUtf8(outcome.message));
}

void HubClient::LogIn() {
    database->Login("Администратор"_cp, EmptyPasswordDigest());
}

void HubClient::WaitForProgress(int percent) {
    const auto reached = [&] {
        callbacks_->RunPending();
        return listener_->percent >= percent;
    };
    Require(WaitUntil(reached, 2 * kPatience), "the job makes no progress");
}

JobOutcome HubClient::FinishJob() {
    const auto ended = [&] {
        callbacks_->RunPending();
        return listener_->outcome.has_value();
    };
    Require(WaitUntil(ended, 4 * kPatience), "the job does not end");
    Require(database->InProgress() == 0, "the job has ended and is still in progress");
    database->Disconnect(true);
    listener_->percent = 0;
    return *std::exchange(listener_->outcome, std::nullopt);
}

void HubClient::Upload(const std::string& name, std::string_view content) {
    const std::int32_t file = server->FileCreate(name);
    for (std::size_t at = 0; at < content.size(); at += kFileBlock) {
        const ByteView block = AsBytes(content.substr(at, kFileBlock));
        server->FileWrite(file, {block.begin(), block.end()}, static_cast<std::int32_t>(block.size()));
    }
    server->FileClose(file);
}

std::string HubClient::Download(const std::string& name) {
    const std::int32_t file = server->FileOpen(name);
    std::string content;
    Bytes block;
    while (const std::int32_t count = server->FileRead(file, block, kFileBlock))
        content += AsText(block).substr(0, count);
    server->FileClose(file);
    return content;
}

std::vector<SqlRow> RunSql(const std::filesystem::path& file, std::string_view sql) {
    SqlConnection connection{{.database = file}};
    SqlTransaction transaction{connection, TransactionMode::ReadWrite};
    std::vector<SqlRow> rows = QueryRows(transaction, sql);
    transaction.Commit();
    return rows;
}

std::string PointLine(int pointId, double time, std::string_view value) {
    return Format("%12d%12d%24.8f%0:12d%2:24.8f%3:12d%6d%24s%5:-80s%3:12d\r\n", pointId, 1, time, 0, 3, value);
}

}  // namespace velmora
