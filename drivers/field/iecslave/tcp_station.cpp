#include <set>

#include "drivers/field/iecslave/station_line.h"
#include "drivers/field/iecslave/station_session.h"

namespace velmora::iec60870 {
namespace {

// Lock order: the line, then a station.
class TcpStation final : public StationLine {
public:
    explicit TcpStation(const StationLineSetup& setup)
        : StationLine{setup},
          index_{setup.index},
          procedures_{setup.procedures},
          options_{setup.options},
          server_{setup.name, {"iecslave.tcp", kStationVersion}, setup.options.port, [this](ServedClient& client) {
                      return Converse(client);
                  }} {}

    void Stop() override { server_.Stop(); }
    int State() const override { return server_.LineState(); }
    std::string ConnectionName(int connection) const override { return server_.ClientName(connection); }

    void SetOptions(const IecLineOptions& options) override {
        options_.Set(options);
        server_.SetPort(options.port);
        server_.WakeClients();
    }

    bool AddDevice(int address) override {
        const std::scoped_lock lock{mutex_};
        for (Connection* connection : connections_) connection->station.AddDevice(address);
        return addresses_.insert(address).second;
    }

    void DeleteDevice(int address) override {
        const std::scoped_lock lock{mutex_};
        for (Connection* connection : connections_) connection->station.DeleteDevice(address);
        addresses_.erase(address);
    }

    void AnnounceNewData() override {
        const std::scoped_lock lock{mutex_};
        for (Connection* connection : connections_) {
            connection->station.AnnounceNewData();
            connection->worker.Wake();
        }
    }

private:
    // Has the line's devices, and is listed there, for as long as it exists.
    struct Connection {
        Connection(TcpStation& owner, const ServedClient& client)
            : line{owner},
              worker{client.worker},
              station{{line.index_, client.slot, client.log, line.procedures_}, {IecQueueKind::Sporadic}} {
            const std::scoped_lock lock{line.mutex_};
            for (const int address : line.addresses_) station.AddDevice(address);
            line.connections_.push_back(this);
        }

        ~Connection() {
            const std::scoped_lock lock{line.mutex_};
            std::erase(line.connections_, this);
        }

        TcpStation& line;
        const Worker& worker;
        Station station;
    };

    CloseCause Converse(ServedClient& client) {
        if (!procedures_.CanServe(index_)) {
            client.log.Debug("Task does not renew its data, connection refused");
            return CloseCause::Own;
        }
        Connection connection{*this, client};
        return StationSession{client, connection.station, options_}.Run();
    }

    const int index_;
    const StationProcedures& procedures_;
    SharedOptions<IecLineOptions> options_;
    std::mutex mutex_;
    std::set<int> addresses_;
    std::vector<Connection*> connections_;
    TcpServer server_;
};

}  // namespace

std::shared_ptr<StationLine> StartTcpStation(const StationLineSetup& setup) {
    return std::make_shared<TcpStation>(setup);
}

}  // namespace velmora::iec60870
