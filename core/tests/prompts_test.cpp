#include "core/console/prompts.h"

#include <gtest/gtest.h>

#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

class Prompts : public testing::Test {
protected:
    void Type(const std::string& input) {
        ASSERT_TRUE(ReplaceFile(scratch_ / "input", input));
        ASSERT_NE(std::freopen((scratch_ / "input").c_str(), "r", stdin), nullptr);
    }

    // The default is 7.
    template <class Value>
    void Expect(Value (*prompt)(Value, int*), const std::string& line, std::type_identity_t<Value> value,
                int expected) {
        Type(line + "\n");
        EXPECT_EQ(prompt(7, &status), value) << line;
        EXPECT_EQ(status, expected) << line;
    }

    int status = 0;

private:
    ScratchFolder scratch_;
};

TEST_F(Prompts, AnswersThatAreNotTakenKeepTheDefault) {
    Expect(scan_int32, "", 7, kScanOk);
    Expect(scan_int32, "0x10", 16, kScanOk);
    Expect(scan_int32, "12a", 7, kScanInvalid);
    Expect(scan_int32, "2147483648", 7, kScanInvalid);
    Expect(scan_int8, "-5", -5, kScanOk);
    Expect(scan_uint8, "300", 7, kScanInvalid);
    Expect(scan_uint64, "-1", 7, kScanInvalid);
    Expect(scan_uint64, "18446744073709551615", UINT64_MAX, kScanOk);
    Expect(scan_float, "-1.5", -1.5, kScanOk);
    Expect(scan_float, "0", 0, kScanOk);
    Expect(scan_float, "1e39", 7, kScanInvalid);
    Expect(scan_double, "x", 7, kScanTooLong);
    Expect(scan_alpha, "no", 'n', kScanOk);
    Expect(scan_alpha, "yes", 7, kScanTooLong);
}

TEST_F(Prompts, AnOverlongLineIsSkippedWholeAndTheEndOfInputIsReported) {
    Type(std::string(1000, 'x') + "\n" + ToUtf8("три"_cp));
    EXPECT_EQ(scan_str(4, "default", &status), "def");
    EXPECT_EQ(status, kScanTooLong);
    EXPECT_EQ(scan_str(4, "", &status), "три"_cp);
    EXPECT_EQ(scan_int32(7, &status), 7);
    EXPECT_EQ(status, kScanEnd);
}

}  // namespace
}  // namespace velmora
