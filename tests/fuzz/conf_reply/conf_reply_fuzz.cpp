// The input is everything that a project server sends during one load.
#include "core/log/log.h"
#include "runtime/admin/loader/project_checks.h"
#include "runtime/admin/loader/table_update.h"
#include "tests/support/node/applied_project.h"

namespace velmora {
namespace {

class RecordedServer final : public ConfChannel {
public:
    explicit RecordedServer(ByteView replies) : replies_{replies} {}

    void Send(ByteView /*request*/) override {}

    void Receive(std::span<std::byte> piece) override {
        std::ranges::copy(replies_.Take(piece.size()), piece.begin());
        if (!replies_.Ok()) throw ConfError{"closed"};
    }

private:
    ByteReader replies_;
};

void Load(ByteView replies) {
    constexpr int kCapacity = 4;
    constexpr int kBlobBytes = 100;
    ConfLimits limits;
    limits.fill({kCapacity, BlobAreaSize(kCapacity, kBlobBytes)});
    const PrivateConfSegment conf{limits};

    RecordedServer server{replies};
    const ConfQueryTexts texts;
    ProjectSession session{server, texts, 1};
    LoadErrors errors;
    UpdateHistory history;
    session.Open("{}");
    const FlagSet<TableFlags> unsupported = CheckProjectDatabase(session, "{}", errors);
    CheckProjectNode(session, 1, "Node");
    ReadProjectLimits(session);
    UpdateConfTables(session, conf.Tables(), unsupported, history);
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmora::LogSetLevel(0);
    try {
        velmora::Load(std::as_bytes(std::span{data, size}));
    } catch (const velmora::ConfError&) {
        // The way to refuse.
    }
    return 0;
}
