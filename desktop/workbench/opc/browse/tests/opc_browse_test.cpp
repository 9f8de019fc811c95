// The server list of the class files, and browsing that follows continuation points and keeps names with "=".
#include "desktop/workbench/opc/browse/opc_browse.h"

#include <gtest/gtest.h>

#include <fstream>

#include "opc/common/error_text.h"
#include "platform/os/cp1251.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

// Pages of two elements; the continuation point is the index of the next page.
class PagingBrowse : public IOPCBrowse {
public:
    std::vector<OPCBROWSEELEMENT> elements;
    int calls = 0;
    bool stuck = false;  // answers the same continuation point for ever

    HRESULT QueryInterface(const std::string&, Out<UnknownPtr>) override { return E_NOINTERFACE; }
    HRESULT GetProperties(const std::vector<std::u16string>&, bool, const std::vector<std::uint32_t>&,
                          Out<std::vector<OPCITEMPROPERTIES>>) override {
        return E_NOTIMPL;
    }
    HRESULT Browse(const std::u16string&, std::u16string& continuation, std::uint32_t, std::int32_t,
                   const std::u16string&, const std::u16string&, bool, bool, const std::vector<std::uint32_t>&,
                   Out<bool> more, Out<std::vector<OPCBROWSEELEMENT>> found) override {
        ++calls;
        if (stuck) {
            continuation = u"again";
            *more = true;
            return S_OK;
        }
        const std::size_t first = continuation.empty() ? 0 : std::stoul(FromUtf16(continuation));
        const std::size_t last = std::min(first + 2, elements.size());
        *found = std::vector<OPCBROWSEELEMENT>(elements.begin() + first, elements.begin() + last);
        continuation = last < elements.size() ? ToUtf16(std::to_string(last)) : std::u16string{};
        *more = last < elements.size();
        return S_OK;
    }
};

OPCBROWSEELEMENT Element(std::u16string name, std::u16string itemId) {
    return {.szName = std::move(name), .szItemID = std::move(itemId)};
}

TEST(OpcBrowse, Da3FollowsContinuationPointsAndKeepsNamesWithEquals) {
    PagingBrowse browse;
    browse.elements = {Element(u"b", u"S.b"), Element(u"a=1", u"S.a=1"), Element(u"c", u"S.c"),
                       Element(u"a=1", u"S.a=1"), Element(u"A=1", u"S.x")};
    const std::vector<OpcBrowseLine> lines = BrowseDa3(browse, "", kDa3Items, nullptr);
    EXPECT_EQ(browse.calls, 3);
    EXPECT_EQ(lines, (std::vector<OpcBrowseLine>{{"a=1", "S.a=1"}, {"A=1", "S.x"}, {"b", "S.b"}, {"c", "S.c"}}));

    PagingBrowse stuck;
    stuck.stuck = true;
    EXPECT_TRUE(BrowseDa3(stuck, "", kDa3Items, nullptr).empty());
    EXPECT_EQ(stuck.calls, 2);  // the same point twice ends the listing
}

class FailingBrowse : public PagingBrowse {
    HRESULT Browse(const std::u16string&, std::u16string&, std::uint32_t, std::int32_t, const std::u16string&,
                   const std::u16string&, bool, bool, const std::vector<std::uint32_t>&, Out<bool>,
                   Out<std::vector<OPCBROWSEELEMENT>>) override {
        return MakeResult(0xC0040403);
    }
};

TEST(OpcBrowse, AFailedBrowseThrowsTheCodeWithItsText) {
    FailingBrowse browse;
    try {
        BrowseDa3(browse, "x", kDa3Branches, nullptr);
        FAIL();
    } catch (const EOpcError& error) {
        EXPECT_EQ(static_cast<std::uint32_t>(error.Code()), 0xC0040403u);
        EXPECT_NE(std::string{error.what()}.find("C0040403"), std::string::npos) << error.what();
    }
}

class Names : public IEnumString {
public:
    std::vector<std::u16string> names;
    std::size_t next = 0;
    HRESULT QueryInterface(const std::string&, Out<UnknownPtr>) override { return E_NOINTERFACE; }
    HRESULT Next(std::uint32_t, Out<std::vector<std::u16string>> found) override {
        if (next == names.size()) return S_FALSE;
        *found = {names[next++]};
        return S_OK;
    }
    HRESULT Skip(std::uint32_t) override { return E_NOTIMPL; }
    HRESULT Reset() override { return E_NOTIMPL; }
    HRESULT Clone(Out<std::shared_ptr<IEnumString>>) override { return E_NOTIMPL; }
};

class Space : public IOPCBrowseServerAddressSpace {
public:
    std::vector<std::string> moves;
    int depth = 3;
    HRESULT QueryInterface(const std::string&, Out<UnknownPtr>) override { return E_NOINTERFACE; }
    HRESULT QueryOrganization(Out<std::int32_t> type) override {
        *type = kDa2Hierarchical;
        return S_OK;
    }
    HRESULT ChangeBrowsePosition(std::int32_t direction, const std::u16string& name) override {
        if (direction == 1) {
            if (depth == 0) return E_FAIL;
            --depth;
            moves.push_back("up");
            return S_OK;
        }
        if (name == u"missing") return E_INVALIDARG;
        moves.push_back(FromUtf16(name));
        return S_OK;
    }
    HRESULT BrowseOPCItemIDs(std::int32_t, const std::u16string&, std::uint16_t, std::uint32_t,
                             Out<std::shared_ptr<IEnumString>> found) override {
        auto names = std::make_shared<Names>();
        names->names = {u"t=2", u"s", u"t=2"};
        *found = names;
        return S_OK;
    }
    HRESULT GetItemID(const std::u16string& name, Out<std::u16string> itemId) override {
        *itemId = u"Dev." + name;
        return S_OK;
    }
    HRESULT BrowseAccessPaths(const std::u16string&, Out<std::shared_ptr<IEnumString>>) override { return E_NOTIMPL; }
};

TEST(OpcBrowse, Da2ListsThePositionAndMovesFromTheRoot) {
    Space space;
    EXPECT_EQ(BrowseDa2(space, kDa2Leaves, nullptr), (std::vector<OpcBrowseLine>{{"s", "Dev.s"}, {"t=2", "Dev.t=2"}}));
    MoveBrowsePosition(space, {"A", "B"}, nullptr);
    EXPECT_EQ(space.moves, (std::vector<std::string>{"up", "up", "up", "A", "B"}));
    EXPECT_THROW(MoveBrowsePosition(space, {"missing"}, nullptr), EOpcError);
}

// Lists every point as a full item ID and, at its root, qualifies no name but a plant's.
class FlatSpace : public Space {
public:
    HRESULT BrowseOPCItemIDs(std::int32_t filter, const std::u16string&, std::uint16_t, std::uint32_t,
                             Out<std::shared_ptr<IEnumString>> found) override {
        auto names = std::make_shared<Names>();
        if (filter == kDa2Flat) names->names = {u"Plant\\LEVEL", u"Plant\\FLOW"};
        if (filter == kDa2Leaves) names->names = {u"LEVEL"};
        *found = names;
        return S_OK;
    }
    HRESULT GetItemID(const std::u16string& name, Out<std::u16string> itemId) override {
        itemId->clear();
        return name == u"Plant" ? S_OK : E_INVALIDARG;
    }
};

TEST(OpcBrowse, AFlatListingKeepsFullItemIdsTheServerDoesNotQualify) {
    FlatSpace space;
    EXPECT_EQ(BrowseDa2(space, kDa2Flat, nullptr),
              (std::vector<OpcBrowseLine>{{"Plant\\FLOW", "Plant\\FLOW"}, {"Plant\\LEVEL", "Plant\\LEVEL"}}));
    EXPECT_THROW(BrowseDa2(space, kDa2Leaves, nullptr), EOpcError);  // a leaf name must be qualified
}

TEST(OpcBrowse, ServersAreTheClassFilesOfDataAccessCategoriesEachOnce) {
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "opc_browse_test";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "a");
    std::filesystem::create_directories(home / "b");
    const auto write = [](const std::filesystem::path& file, const std::string& text) { std::ofstream{file} << text; };
    write(home / "a" / "both.class",
          "[Class]\nProgID=Velmora.OPC.DataServer.4\n[Categories]\n{63D5F432-CFE4-11D1-B2C8-0060083BA1FB}=2.0\n"
          "{CC603642-66D7-48F1-B69A-B625E73652D7}=3.0\n");
    write(home / "b" / "again.class",
          "[Class]\nProgID=Velmora.OPC.DataServer.4\n[Categories]\n{63D5F430-CFE4-11D1-B2C8-0060083BA1FB}=1.0\n");
    write(home / "b" / "other.class", "[Class]\nProgID=Acme.Server\n[Categories]\n{00000000-0000-0000-0000-0}=x\n");
    write(home / "b" / "alarms.class",
          "[Class]\nProgID=Aardvark.DA\n[Categories]\n"
          "{CC603642-66D7-48F1-B69A-B625E73652D7}=3.0\n");
    write(home / "b" / "notes.txt",
          "[Class]\nProgID=Not.A.Class\n[Categories]\n"
          "{CC603642-66D7-48F1-B69A-B625E73652D7}=3.0\n");
    EXPECT_EQ(ListOpcServers({home / "a", home / "b", home / "missing"}),
              (std::vector<std::string>{"Aardvark.DA", "Velmora.OPC.DataServer.4"}));
    std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace velmora
