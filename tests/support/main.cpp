// The entry point of every test program.
#include <gmock/gmock.h>

#include "tests/support/sandbox.h"

int main(int argc, char** argv) {
    velmora::EnterSandbox();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
