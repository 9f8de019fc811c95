#include "platform/data/provider/app_server_proxy.h"

namespace velmora {
namespace {

std::size_t WireSize(const Record& record) {
    constexpr std::size_t kTwoCounts = 2 * sizeof(std::uint32_t);
    return kTwoCounts + record.Ends().size_bytes() + record.Payload().size();
}

}  // namespace

void Codec<Record>::Write(WireWriter& out, const Record& record) {
    out.PutCount(record.Size());
    out.Append(std::as_bytes(record.Ends()));
    Codec<std::string>::Write(out, record.Payload());
}

Record Codec<Record>::Read(WireReader& in) {
    std::vector<std::uint32_t> ends(in.GetCount(sizeof(std::uint32_t)));
    const std::span<std::byte> endBytes = std::as_writable_bytes(std::span{ends});
    const ByteView received = in.Take(endBytes.size());
    std::copy(received.begin(), received.end(), endBytes.data());
    std::optional<Record> record = Record::FromPacked(std::move(ends), in.Get<std::string>());
    if (!record) in.Fail();
    return std::move(record).value_or(Record{});
}

void Codec<DataPacket>::Write(WireWriter& out, const DataPacket& packet) {
    out.Put(packet.fields).Put(packet.permissions);
    std::size_t size = sizeof(std::uint32_t);
    for (const Record& row : packet.rows) size += WireSize(row);
    out.Reserve(size);
    out.Put(packet.rows);
}

DataPacket Codec<DataPacket>::Read(WireReader& in) {
    DataPacket packet;
    packet.fields = in.Get<std::vector<FieldDef>>();
    packet.permissions = in.Get<Permissions>();
    packet.rows = in.Get<std::vector<Record>>();
    return packet;
}

}  // namespace velmora
