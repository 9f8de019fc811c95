#include "core/errors/errors.h"

#include <gtest/gtest.h>

#include <thread>

namespace velmora {
namespace {

TEST(Errors, TheSlotHoldsTheTranslationAndBelongsToItsThread) {
    const std::pair<int, int> cases[] = {{22, 87}, {17, 80}, {36, 1131}, {99, 87}, {0, 87}, {16, 170}};
    for (const auto& [number, code] : cases) {
        _winseterrno(number);
        EXPECT_EQ(_wingeterrno(), code) << number;
    }
    std::thread{[] { _winseterrno(kENOENT); }}.join();
    EXPECT_EQ(_wingeterrno(), kErrorBusy);
}

TEST(Errors, ErrnoIsMappedByMeaningAndKeepsItsTextWhenItHasNoCode) {
    EXPECT_EQ(SystemErrorFromErrno(ENOTEMPTY), _winmaperr(kENOTEMPTY));
    EXPECT_EQ(SystemErrorFromErrno(ECONNREFUSED), 10061);
    EXPECT_EQ(SystemErrorFromErrno(EACCES), 5);
    EXPECT_EQ(SocketErrorFromErrno(EACCES), 10013);
    EXPECT_EQ(SocketErrorFromErrno(kErrorHostNotFound), 11001);
    EXPECT_EQ(_winstrerr(SystemErrorFromErrno(EROFS)), "Read-only file system");
    EXPECT_EQ(_winstrerr(987654), "Unknown error 987654");
}

}  // namespace
}  // namespace velmora
