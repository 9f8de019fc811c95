// The UPS behind its SNMP agent: snmpclient polls the nine objects, and each copy of the record decodes them anew.
#include <cstring>

#include "core/errors/errors.h"
#include "drivers/devices/apc/replies.h"
#include "drivers/devices/apc/ups_line.h"

namespace velmora::apc {
namespace {

constexpr std::size_t kValueRoom = 1024;
constexpr std::size_t kLongestFlagText = 64;
constexpr double kTicksPerMinute = 6000;
constexpr FlagSet<UpsQuality> kStatusQualities = UpsQuality::Status | UpsQuality::BatteryFailure | UpsQuality::Overload;

class SnmpLine final : public UpsLine {
public:
    SnmpLine(int owner, std::string_view name, const ApcLineOptions& options) : UpsLine{ApcLineType::Snmp, name} {
        const SnmpclientDeviceOptions agent = AgentOptions(options);
        device_ = SnmpclientCreateDevice(owner, name, agent);
        if (device_ < 0) throw std::system_error{EINVAL, std::generic_category()};
        std::array<std::string_view, kSnmpObjects> oids{};
        for (int i = 0; i < kSnmpObjects; ++i) oids[i] = kSnmpTable[i].oid;
        if (SnmpclientSetVars(device_, oids, numbers_) != kSnmpObjects) {
            SnmpclientDeleteDevice(device_);
            throw std::system_error{EINVAL, std::generic_category()};
        }
    }
    ~SnmpLine() override { Stop(); }

    void Stop() override {
        if (device_ >= 0) SnmpclientDeleteDevice(std::exchange(device_, -1));
    }
    int State() const override { return SnmpclientGetDeviceState(device_); }
    int SetOptions(const ApcLineOptions& options) override {
        return SnmpclientSetDeviceOptions(device_, AgentOptions(options));
    }

    int Control(int command, int value, int* result, const IpcEventRecord* event) override {
        return SnmpclientSetInteger(device_, kControlObjects[command], value, {.status = result, .event = event});
    }

    ApcLineData Data() override {
        ApcLineData fresh;
        {
            const std::scoped_lock lock{mutex_};
            fresh.status = data_.status;  // kept while the status is unknown
        }
        for (int i = 0; i < kSnmpObjects; ++i) Decode(kSnmpTable[i], numbers_[i], fresh);
        if (!fresh.quality.Has(UpsQuality::Status)) fresh.status.Set(UpsStatus::NoComm);
        const std::scoped_lock lock{mutex_};
        data_ = fresh;
        return data_;
    }

private:
    void Decode(const SnmpObject& object, std::int32_t number, ApcLineData& data) const {
        std::array<std::byte, kValueRoom> buffer{};
        std::uint32_t size = 0;
        if (SnmpclientGetData(device_, buffer, size, std::span{&number, 1}) != 1) return;
        ByteView records{buffer.data(), size};
        SnmpVarBind bind;
        if (!SnmpParseVarOp(records, bind) || bind.value.empty() || bind.type != object.type) return;
        std::uint8_t type = 0;
        switch (object.type) {
            case kAsnOctetString: {
                std::array<std::byte, kLongestFlagText> text{};
                std::size_t length = 0;
                if (bind.valueLength > text.size() || !AsnParseString(bind.value, type, text, length)) return;
                data.status = StatusOfFlagText(AsText(std::span{text}.first(length)));
                data.quality.Set(kStatusQualities);
                return;
            }
            case kAsnInteger: {
                std::int32_t value = 0;
                if (!AsnParseInt(bind.value, type, value)) return;
                data.*object.value = static_cast<float>(value);
                break;
            }
            default: {
                std::uint32_t value = 0;
                if (!AsnParseUnsignedInt(bind.value, type, value)) return;
                data.*object.value = static_cast<float>(object.type == kAsnTimeTicks ? value / kTicksPerMinute : value);
            }
        }
        data.quality.Set(object.quality);
    }

    int device_ = -1;
    std::array<std::int32_t, kSnmpObjects> numbers_{};
    std::mutex mutex_;
    ApcLineData data_{};
};

}  // namespace

SnmpclientDeviceOptions AgentOptions(const ApcLineOptions& options) {
    SnmpclientDeviceOptions agent{.port = options.port,
                                  .writeTimeout = options.writeTimeout,
                                  .readTimeout = options.readTimeout,
                                  .retryCount = options.serial.retryCount,
                                  .scanDelay = options.serial.scanDelay};
    std::memcpy(agent.readCommunity, options.readComunity, sizeof agent.readCommunity);
    std::memcpy(agent.writeCommunity, options.writeComunity, sizeof agent.writeCommunity);
    agent.readCommunity[sizeof agent.readCommunity - 1] = '\0';
    agent.writeCommunity[sizeof agent.writeCommunity - 1] = '\0';
    // The task hands over zeros, so the defaults are filled here.
    SnmpclientCheckDeviceOptions({}, agent);
    return agent;
}

std::shared_ptr<UpsLine> MakeSnmpLine(int owner, std::string_view name, const ApcLineOptions& options) {
    return std::make_shared<SnmpLine>(owner, name, options);
}

}  // namespace velmora::apc
