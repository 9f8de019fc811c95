// The fixture of the server's tests: a real projecthub with an empty list, and one client of it.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/install/folders.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "server/projecthub/testing/hub_client.h"
#include "tests/support/sandbox.h"

namespace velmora {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// The text with which a call is refused; empty when it is not.
inline std::string Refusal(const std::function<void()>& call) {
    try {
        call();
        return {};
    } catch (const ERemoteError& error) {
        return error.Message();
    }
}

class HubTest : public testing::Test {
protected:
    explicit HubTest(std::string_view ini = {}) {
        std::filesystem::remove_all(etc);
        EnsureFolder(etc);
        ReplaceFile(etc / "projecthub.ini", ini);
        Restart();
    }

    // Whatever a test has done, the server ends in order when asked to.
    void TearDown() override {
        client.reset();
        if (hub && hub->IsRunning()) {
            EXPECT_EQ(hub->Stop(), 0) << hub->Errors();
        }
    }

    void Restart() {
        client.reset();
        if (hub) hub->Kill();
        hub.emplace(StartHub({"/debug"}));
        client.emplace();
    }

    void MakeProject() {
        guid = client->CreateProject("Plant", file);
        client->LogIn();
    }

    void AddNode(int id, const std::string& name) const {
        RunSql(file,
               "INSERT INTO CFG_NODES (CONFIG_ID, NODE_ID, NODE_NO, NODE_TYPE, NODE_OS, NODE_NAME, GUID) "
               "VALUES (1, " +
                   std::to_string(id) + ", " + std::to_string(id) + ", 1, 1, '" + name + "', '" + name + "')");
    }

    int Count(const std::string& rows) const { return RunSql(file, "SELECT COUNT(*) FROM " + rows)[0][0].AsInteger(); }
    IVelDatabase& Database() const { return *client->database; }

    const std::filesystem::path etc = VelGetSpecialDir(SpecialDir::CommonEtc);
    const ScratchFolder folder;
    const std::filesystem::path file = folder / "plant.fdb";
    std::string guid;
    std::optional<ChildProcess> hub;
    std::optional<HubClient> client;
};

}  // namespace velmora
