#include "platform/base/callable_ref.h"

#include <gtest/gtest.h>

#include <string>

using namespace velmora;

namespace {

int Twice(TCallableRef<int(int)> callback) {
    return callback ? callback(callback(1)) : -1;
}

}  // namespace

TEST(CallableRef, CallsTheCallableItWasGivenAndIsFalseWhenNull) {
    int calls = 0;
    const auto doubled = [&calls](int value) {
        ++calls;
        return value * 2;
    };
    EXPECT_EQ(Twice(doubled), 4);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Twice([](int value) { return value + 10; }), 21);
    EXPECT_EQ(Twice(nullptr), -1);
    EXPECT_EQ(Twice({}), -1);

    // A result that a void reference discards, and an argument passed by reference to the callable itself.
    std::string seen;
    const auto store = [&seen](const std::string& text) {
        seen = text;
        return text.size();
    };
    const TCallableRef<void(const std::string&)> keep = store;
    keep("dock");
    EXPECT_EQ(seen, "dock");
}
