// snmpprobe: one agent of the SNMP driver, a list of OIDs that it polls, their decoded values, and SETs by hand.
#include <cstring>

#include "drivers/field/snmpclient/snmpclient.h"
#include "tools/probes/frame/line.h"

namespace velmora::probe {
namespace {

constexpr std::size_t kMostOids = 100;
constexpr int kBufferSize = 5000;
constexpr std::string_view kReadCommunity = "tarnel";
constexpr std::string_view kWriteCommunity = "goswind";

struct TypeName {
    std::uint8_t type;
    std::string_view name;
};

constexpr TypeName kTypeNames[] = {
    {0, "ASN_UNIVERSAL"},   {1, "ASN_BOOLEAN"},   {2, "ASN_INTEGER"},    {3, "ASN_BIT_STR"}, {4, "ASN_OCTET_STR"},
    {5, "ASN_NULL"},        {6, "ASN_OBJECT_ID"}, {16, "ASN_SEQUENCE"},  {17, "ASN_SET"},    {64, "ASN_IPADDRESS"},
    {65, "ASN_COUNTER"},    {66, "ASN_GAUGE"},    {67, "ASN_TIMETICKS"}, {68, "ASN_OPAQUE"}, {69, "ASN_NSAP"},
    {70, "ASN_COUNTER64"},  {71, "ASN_UINTEGER"}, {72, "ASN_FLOAT"},     {73, "ASN_DOUBLE"}, {74, "ASN_INTEGER64"},
    {75, "ASN_UNSIGNED64"},
};

void PrintSubIdentifiers(std::span<const std::int32_t> oid) {
    for (std::size_t i = 0; i < oid.size(); ++i) {
        if (i + 1 < oid.size()) {
            Print("%d.", oid[i]);
        } else {
            Print("%d\n", oid[i]);
        }
    }
    if (oid.empty()) Print("\n");
}

void PrintText(ByteView value, bool bits) {
    std::array<std::byte, kBufferSize> text{};
    std::size_t length = 0;
    std::uint8_t type = 0;
    const bool read = bits ? AsnParseBitstring(value, type, text, length) : AsnParseString(value, type, text, length);
    Print("Value: %s\n", read ? std::string{AsText(std::span{text}.first(length))} : std::string{});
}

// The low half is unsigned in either case; the high half carries the sign of a signed value.
void PrintWide(const SnmpCounter64& value, bool isSigned) {
    Print("Value Lo: %u\n", static_cast<unsigned>(value.low));
    if (isSigned) {
        Print("Value Hi: %d\n", static_cast<int>(value.high));
    } else {
        Print("Value Hi: %u\n", static_cast<unsigned>(value.high));
    }
}

void PrintValue(const SnmpVarBind& bind) {
    std::uint8_t type = 0;
    switch (bind.type) {
        case kAsnInteger: {
            std::int32_t value = 0;
            AsnParseInt(bind.value, type, value);
            return Print("Value: %d\n", value);
        }
        case kAsnBitString: return PrintText(bind.value, true);
        case kAsnOctetString:
        case kAsnOpaque:
        case kAsnNsap: return PrintText(bind.value, false);
        case kAsnNull: return Print("Value: NULL\n");
        case kAsnObjectId: {
            std::array<std::int32_t, kSnmpMaxOidLength> oid{};
            std::size_t length = 0;
            AsnParseObjid(bind.value, type, oid, length);
            Print("Value: ");
            return PrintSubIdentifiers(std::span{oid}.first(length));
        }
        case kAsnIpAddress: {
            std::array<std::byte, 4> address{};
            std::uint8_t ignored = 0;
            ByteView content;
            AsnParseHeader(bind.value, ignored, content);
            const std::size_t length = std::min(content.size(), address.size());
            std::copy_n(content.begin(), length, address.begin());
            Print("Value: ");
            std::array<std::int32_t, 4> octets{};
            std::ranges::transform(address, octets.begin(),
                                   [](std::byte octet) { return std::to_integer<int>(octet); });
            return PrintSubIdentifiers(octets);
        }
        case kAsnCounter:
        case kAsnGauge:
        case kAsnTimeTicks:
        case kAsnUInteger: {
            std::uint32_t value = 0;
            AsnParseUnsignedInt(bind.value, type, value);
            return Print("Value: %u\n", static_cast<unsigned>(value));
        }
        case kAsnCounter64:
        case kAsnOpaqueCounter64:
        case kAsnOpaqueU64: {
            SnmpCounter64 value;
            AsnParseUnsignedInt64(bind.value, type, value);
            return PrintWide(value, false);
        }
        case kAsnOpaqueFloat: {
            float value = 0;
            AsnParseFloat(bind.value, type, value);
            return Print("Value: %g\n", value);
        }
        case kAsnOpaqueDouble: {
            double value = 0;
            AsnParseDouble(bind.value, type, value);
            return Print("Value: %g\n", value);
        }
        case kAsnOpaqueI64: {
            SnmpCounter64 value;
            AsnParseSignedInt64(bind.value, type, value);
            return PrintWide(value, true);
        }
        case kAsnNoSuchObject: return Print("Value: NOSUCHOBJECT\n");
        case kAsnNoSuchInstance: return Print("Value: NOSUCHINSTANCE\n");
        case kAsnEndOfMibView: return Print("Value: ENDOFMIBVIEW\n");
        default: return Print("Value: UNSUPPOERTED\n");
    }
}

// The records of a poll or of a command's answer, until one cannot be read.
void PrintRecords(ByteView records) {
    SnmpVarBind bind;
    while (!records.empty() && SnmpParseVarOp(records, bind)) {
        Print("OID %d: ", bind.number);
        if (bind.valueLength == 0 && bind.type != kAsnNull) {
            Print("No data for variable %d\n", bind.number);
            continue;
        }
        PrintSubIdentifiers(std::span{bind.name}.first(bind.nameLength));
        Print("Value Size: %u\n", static_cast<unsigned>(bind.valueLength));
        const auto name = std::ranges::find(kTypeNames, bind.type, &TypeName::type);
        Print("Value Type: %s\n", name != std::end(kTypeNames) ? std::string{name->name} : std::to_string(bind.type));
        PrintValue(bind);
        Print("\n");
    }
}

class SnmpProbe {
public:
    void Run() {
        PrintStartMenu();
        const std::string address = AskHost("IP address");
        options_.port = Ask("SNMP port", 161);
        std::strcpy(options_.readCommunity, kReadCommunity.data());
        std::strcpy(options_.writeCommunity, kWriteCommunity.data());
        Line line{SnmpclientCreateDevice(kProbeOwner, address, options_), address, SnmpclientDeleteDevice};
        line.Announce();
        device_ = line.Handle();
        line.Run({.changeOptions = [this] { ChangeOptions(); },
                  .changeTimeouts = [this] { ChangeTimeouts(); },
                  .commands =
                      {
                          {'u', "Add OID to device", [this] { AddOid(); }},
                          {'U', "Remove OID from device", [this] { RemoveOid(); }},
                          {'p', "Print OID list", [this] { PrintList(); }},
                          {'d', "Print OID values", [this] { PrintValues(); }},
                          {'s', "Write OID", [this] { WriteOid(); }},
                      }});
    }

private:
    struct Entry {
        std::string oid;
        std::int32_t number = -1;
    };

    void ChangeOptions() {
        options_.port = Ask("SNMP port", 161);
        CopyCommunity(options_.readCommunity, AskText("SNMP read community", kReadCommunity, 16));
        CopyCommunity(options_.writeCommunity, AskText("SNMP write community", kWriteCommunity, 16));
        SnmpclientSetDeviceOptions(device_, options_);
    }

    void ChangeTimeouts() {
        options_.writeTimeout = Ask("SNMP write timeout", 1000);
        options_.readTimeout = Ask("SNMP read timeout", 1000);
        options_.retryCount = Ask("SNMP retry count", 3);
        options_.scanDelay = Ask("SNMP scan delay", 250);
        SnmpclientSetDeviceOptions(device_, options_);
    }

    static void CopyCommunity(char (&field)[16], const std::string& text) {
        std::memset(field, 0, sizeof field);
        std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
    }

    void AddOid() {
        if (entries_.size() >= kMostOids) AbortCommand("Too many OIDs\n");
        const std::string oid = AskText("OID", "", kBufferSize - 1);
        if (oid.empty()) AbortCommand("Invalid OID\n");
        const int number = SnmpclientAddVar(device_, oid);
        if (number < 0) AbortCommand("Unable to add OID. Error code %d\n", _wingeterrno());
        entries_.push_back({oid, number});
    }

    void RequireOids() const {
        if (entries_.empty()) AbortCommand("No OIDs\n");
    }

    void PrintList() const {
        RequireOids();
        for (const Entry& entry : entries_) Print("OID %d: %s\n", entry.number, entry.oid);
    }

    void RemoveOid() {
        RequireOids();
        Print("\nOIDs list\n---------\n");
        PrintList();
        Print("\n");
        const int number = Ask("OID number to remove", entries_.front().number);
        const auto removed = std::ranges::find(entries_, number, &Entry::number);
        if (removed == entries_.end()) AbortCommand("OID %d does not exist\n", number);
        std::vector<std::string_view> kept;
        for (const Entry& entry : entries_) {
            if (&entry != &*removed) kept.push_back(entry.oid);
        }
        std::vector<std::int32_t> numbers(kept.size());
        if (SnmpclientSetVars(device_, kept, numbers) < 0) {
            AbortCommand("Unable to remove OID. Error code %d\n", _wingeterrno());
        }
        entries_.erase(removed);
        for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].number = numbers[i];
    }

    void PrintValues() const {
        RequireOids();
        std::vector<std::int32_t> numbers;
        for (const Entry& entry : entries_) numbers.push_back(entry.number);
        std::vector<std::byte> buffer(kBufferSize);
        std::uint32_t size = 0;
        const int records = SnmpclientGetData(device_, buffer, size, numbers);
        if (records < 0) AbortCommand("Unable to get device data. Error code %d\n", _wingeterrno());
        if (records == 0) {
            for (const Entry& entry : entries_) Print("OID %d: %s\nValue: No Data\n\n", entry.number, entry.oid);
            return;
        }
        PrintRecords({buffer.data(), size});
    }

    void WriteOid() const {
        const std::string text = AskText("OID", "", kBufferSize - 1);
        const int count = text.empty() ? 0 : SnmpclientStrToOid(text, {});
        if (count <= 0) AbortCommand("Invalid OID\n");
        std::vector<std::int32_t> oid(static_cast<std::size_t>(count));
        SnmpclientStrToOid(text, oid);

        Print("\nValue type menu\n---------------\n1. Timeticks\n2. Integer\n3. Float\n4. Double\n");
        const int choice = Ask("value type", 2);
        constexpr std::uint8_t kTypes[] = {kAsnTimeTicks, kAsnInteger, kAsnFloat, kAsnDouble};
        if (choice < 1 || choice > 4) AbortCommand("Invalid OID value type\n");
        Bytes value;
        if (choice <= 2) {
            ByteWriter{value}.I32Le(Ask("value", 0));
        } else if (choice == 3) {
            ByteWriter{value}.F32Le(static_cast<float>(AskReal("value", "0")));
        } else {
            ByteWriter{value}.F64Le(AskReal("value", "0"));
        }
        std::vector<std::byte> buffer(kBufferSize);
        const std::byte* end = SnmpBuildVarOp(buffer, oid, kTypes[choice - 1], value);
        if (end == nullptr) AbortCommand("Invalid OID value type\n");
        std::vector<std::byte> answer(kBufferSize);
        int answerLength = 0;
        int status = 0;
        const int id = SnmpclientSendCommand(device_, {buffer.data(), end},
                                             {.response = answer, .responseLength = &answerLength, .status = &status});
        if (id < 0) AbortCommand("Unable to write OID. Error code %d\n", _wingeterrno());
        Print("Error code: %d\n", status);
        if (answerLength > 0) PrintRecords(ByteView{answer}.first(std::min<std::size_t>(answerLength, answer.size())));
    }

    SnmpclientDeviceOptions options_{
        .port = 161, .writeTimeout = 1000, .readTimeout = 1000, .retryCount = 3, .scanDelay = 250};
    int device_ = -1;
    std::vector<Entry> entries_;
};

}  // namespace
}  // namespace velmora::probe

int main() {
    using namespace velmora;
    return probe::RunProbe({SnmpclientSetLogProc}, [] { probe::SnmpProbe{}.Run(); });
}
