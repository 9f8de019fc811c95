#include "desktop/viewers/tableprint/text/table_session.h"

#include <chrono>
#include <optional>

#include "desktop/common/messages/message_boxes.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/scope_exit.h"
#include "platform/base/system_info.h"
#include "platform/data/provider/data_set_provider.h"
#include "platform/data/sql/query_source.h"
#include "platform/data/xml_packet.h"
#include "platform/firebird/statement.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"

namespace velmora {
namespace {

constexpr std::chrono::seconds kLockTimeout{5};

// The rows of a file: nothing is applied anywhere, and a row is never read again.
class PacketProvider final : public IProvider {
public:
    explicit PacketProvider(DataPacket packet) : packet_(std::move(packet)) {}

    DataPacket GetRecords(const RecordRequest&) override { return packet_; }
    ApplyResult ApplyUpdates(const ChangePacket&) override { return {}; }
    DataPacket RowRequest(const DataPacket& row) override { return {.fields = row.fields}; }
    Params Execute(const RecordRequest&) override { return {}; }
    Params GetParams() override { return {}; }
    Variant DataRequest(const Variant&) override { return {}; }

private:
    DataPacket packet_;
};

}  // namespace

// The database's rows for the data set; a query's rows that were read beforehand, on another thread, come first.
class PrefetchedProvider final : public IProvider {
public:
    explicit PrefetchedProvider(std::shared_ptr<IRowSource> source)
        : provider_{std::make_shared<TDataSetProvider>(std::move(source))} {}

    void Hold(DataPacket packet) { held_ = std::move(packet); }
    void Drop() { held_.reset(); }
    DataPacket Read() { return provider_->GetRecords({}); }

    DataPacket GetRecords(const RecordRequest& request) override {
        if (!held_) return provider_->GetRecords(request);
        DataPacket packet = std::move(*held_);
        held_.reset();
        return packet;
    }
    ApplyResult ApplyUpdates(const ChangePacket& changes) override { return provider_->ApplyUpdates(changes); }
    DataPacket RowRequest(const DataPacket& row) override { return provider_->RowRequest(row); }
    Params Execute(const RecordRequest& request) override { return provider_->Execute(request); }
    Params GetParams() override { return provider_->GetParams(); }
    Variant DataRequest(const Variant& data) override { return provider_->DataRequest(data); }

private:
    std::shared_ptr<TDataSetProvider> provider_;
    std::optional<DataPacket> held_;
};

TableSession::TableSession()
    : source_{std::make_shared<QuerySource>(transaction_, std::string{})},
      database_{std::make_shared<PrefetchedProvider>(source_)} {
    transaction_.SetLockTimeout(kLockTimeout);
    data_.SetReadOnly(true);
    UseDatabase();
}

TableSession::~TableSession() {
    data_.Close();
    connection_.Close();
}

void TableSession::UseDatabase() {
    database_->Drop();
    data_.SetProvider(database_);
    fromFile_ = false;
}

void TableSession::Connect(const ConnectionOptions& options) {
    Disconnect();
    connection_.Open(options);
}

void TableSession::Disconnect() {
    data_.Close();
    connection_.Close();
    UseDatabase();
}

void TableSession::LoadPacket(DataPacket packet) {
    Disconnect();
    data_.SetProvider(std::make_shared<PacketProvider>(std::move(packet)));
    fromFile_ = true;
    data_.Open();
}

void TableSession::LoadFile(const std::filesystem::path& file) {
    DataPacket packet;
    try {
        const std::optional<std::string> bytes = ReadWholeFile(file);
        if (!bytes) throw Exception{GetLastErrorText()};
        packet = ReadXmlDataPacket(*bytes);
    } catch (const std::exception& failure) {
        throw Exception{Format("Не удается загрузить таблицу из файла \"%s\" из-за следующей ошибки:\r\r%s."_cp,
                               FromUtf8(file.string()), WithoutFullStop(failure.what()))};
    }
    LoadPacket(std::move(packet));
}

bool TableSession::Execute(const std::string& sql) {
    data_.Close();
    return Show(Run(sql));
}

TableSession::Outcome TableSession::Run(const std::string& sql) {
    {
        const std::lock_guard lock{cancelling_};
        running_ = true;
        cancelled_ = false;
    }
    // Once no request can come any more, one that came as the last call was ending is dropped.
    const ScopeExit ended{[this] {
        {
            const std::lock_guard lock{cancelling_};
            running_ = false;
        }
        connection_.DiscardCancel();
    }};
    transaction_.Start(TransactionMode::ReadWrite);
    try {
        bool query = false;
        {
            // As typed: a value that the statement would leave to a parameter would go in as NULL.
            SqlStatement statement{transaction_, sql, kVerbatimSql};
            if (!statement.ParameterNames().empty()) throw Exception{"Запрос с параметрами не может быть выполнен"_cp};
            query = statement.IsQuery();
            if (!query) statement.Execute();
        }
        if (!query) {
            transaction_.Commit();
            return {};
        }
        transaction_.Rollback();
        source_->SetSql(sql);
        source_->SetTransactionMode(TransactionMode::ReadOnly);
        return {.query = true, .rows = database_->Read()};
    } catch (...) {
        if (transaction_.IsActive()) transaction_.Rollback();
        throw;
    }
}

bool TableSession::Show(Outcome outcome) {
    if (!outcome.query) return false;
    if (outcome.rows) database_->Hold(std::move(*outcome.rows));
    try {
        data_.Open();
    } catch (...) {
        database_->Drop();
        throw;
    }
    return true;
}

void TableSession::Cancel() noexcept {
    const std::lock_guard lock{cancelling_};
    if (!running_) return;
    cancelled_ = true;
    connection_.CancelOperation();
}

void TableSession::ApplyChanges() {
    if (fromFile_ || data_.ChangeCount() == 0) return;
    source_->SetTransactionMode(TransactionMode::ReadWrite);
    try {
        data_.ApplyUpdates();
    } catch (...) {
        data_.CancelUpdates();
        source_->SetTransactionMode(TransactionMode::ReadOnly);
        throw;
    }
    source_->SetTransactionMode(TransactionMode::ReadOnly);
}

}  // namespace velmora
