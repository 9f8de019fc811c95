// What the tests of a running node share: tasks played by iostub, and ways to freeze or kill one.
#pragma once

#include <gtest/gtest.h>

#include <csignal>

#include "core/text/printf.h"
#include "tests/support/node/test_node.h"

namespace velmora {

constexpr int kFirstStub = 81;
constexpr int kSecondStub = 82;
constexpr int kThirdStub = 83;

inline TestNodeOptions WithStubs() {
    TestNodeOptions options;
    for (const int kind : {kFirstStub, kSecondStub, kThirdStub}) {
        options.taskCommands[kind] = StrPrintf("iostub -A$(ADM_ID) -t%d", kind);
    }
    return options;
}

inline Process ProcessOf(TestNode& node, int kind) {
    return Process::Open(node.Task(kind).processId);
}

inline bool HasRuntimeErrors(TestNode& node, FlagSet<RuntimeErrors> errors) {
    return node.Shm().diagnostic->runtimeErrors.HasAll(errors);
}

inline bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace velmora
