// Two nodes, each on a host of its own: a plc that owns the point Level and its event High, and a keeper that shows
// them, both archived.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "runtime/link/testing/linked_nodes.h"
#include "tests/support/virtual_network.h"

namespace velmora {

template <class Base>
class LinkedPair : public Base {
protected:
    static constexpr std::string_view kEnvironment = "KeepAliveTimeout=3000\nConnectTimeout=500";

    void SetUp() override {
        SKIP_UNLESS_ISOLATED();
        network.emplace();
        for (const int nodeId : {1, 2}) {
            hosts.push_back(&network->AddHost());
            NodeRecord& node = nodeId == 1 ? project.OwnNode() : project.AddNode(nodeId);
            node.tcpA1 = hosts.back()->Address().Text();
            node.environment = kEnvironment;
        }
        level.flags = PointFlags::Archive;
        high.flags = EventFlags::Archive;
        project.AddCondition(high, ConditionType::GE, 50);
    }

    TestNodeOptions On(int nodeId) const {
        return {.environment = {"VELMORA_RETRY_MS=100"}, .host = hosts[nodeId - 1]};
    }

    std::optional<VirtualNetwork> network;
    std::vector<const VirtualHost*> hosts;
    NodeConfig project;
    PointRecord& level = project.AddPoint("Level");
    EventRecord& high = project.AddEvent("High", EventType::Analog, level);
};

}  // namespace velmora
