// One polled agent: its variables, the two blocks of raw bindings, the queued SET, and the thread that asks for every
// variable in turn. The lock guards variables, blocks and flags, and is never held while a datagram is on its way.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "drivers/common/request_queue.h"
#include "drivers/common/shared_options.h"
#include "drivers/field/snmpclient/messages.h"
#include "drivers/field/snmpclient/snmpclient.h"
#include "platform/os/io/socket.h"

namespace velmora::snmp {

class Agent {
public:
    Agent(int user, std::string_view name, const SnmpclientDeviceOptions& options);
    ~Agent() { Stop(); }

    void Stop() { worker_.Stop(); }

    const std::string& Name() const { return log_.Name(); }
    void SetOptions(const SnmpclientDeviceOptions& options);
    int State() const { return worker_.LineState(socketOpen_ && online_); }
    RequestQueue& Commands() { return commands_; }

    int SetVars(std::span<const std::string_view> oids, std::span<std::int32_t> numbers);
    int AddVar(std::string_view oid);
    int DataSize() const;
    int GetData(std::span<std::byte> buffer, std::uint32_t& size, std::span<const std::int32_t> numbers) const;

private:
    // Where a variable's value lies in one block; length 0 is none.
    struct Place {
        std::size_t offset = 0;
        std::size_t length = 0;
    };

    struct Variable {
        std::vector<std::int32_t> oid;
        Place places[2];
        std::int32_t errorStatus = 0;  // of the last answer, so that an error is told once
    };

    struct Block {
        std::vector<std::byte> data;  // grows to fit and never shrinks
        std::size_t used = 0;
        int count = 0;
    };

    enum class Outcome { Answered, Silent, Stopped };

    struct Exchanged {
        Outcome outcome = Outcome::Silent;
        Response response{};
    };

    void Run();
    void Connect();
    void CloseSocket();
    // False when the thread is to stop.
    bool RunRound();
    bool ServeCommand();
    void GoOffline();
    void Store(std::size_t index, int block, ByteView bindings);
    // False when the agent answered the variable with an error, which leaves it without a value.
    bool TakeErrorStatus(Variable& variable, std::int32_t status) const;
    Exchanged Exchange(std::uint8_t pdu, std::string_view community, ByteView bindings);
    bool Send(ByteView message);

    [[maybe_unused]] const int user_;  // the caller's, kept for it
    LineLog log_;
    SharedOptions<SnmpclientDeviceOptions> options_;
    SnmpclientDeviceOptions current_;  // the thread's copy
    Worker worker_;
    RequestQueue commands_;

    mutable std::mutex mutex_;
    std::vector<Variable> variables_;
    Block blocks_[2];
    int readBlock_ = 0;
    bool listChanged_ = false;
    bool memoryReported_ = false;

    // The thread's own.
    DatagramSocket socket_;
    Endpoint agent_;
    std::int32_t requestId_ = 0;
    std::atomic<bool> socketOpen_ = false;
    std::atomic<bool> online_ = false;
    std::vector<std::byte> received_ = std::vector<std::byte>(kSnmpMaxDatagram);
};

}  // namespace velmora::snmp
