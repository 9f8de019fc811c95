#include <gtest/gtest.h>

#include "desktop/operatorview/station.h"
#include "desktop/operatorview/station_task.h"
#include "platform/base/exception.h"
#include "tests/support/log_capture.h"

using namespace velmora;

TEST(OperatorSettings, MissingKeysTakeTheirDefaultsAndAZeroIsAZero) {
    const OperatorSettings defaults = ReadOperatorSettings("", 2);
    EXPECT_EQ(defaults.monitorCount, 2);
    EXPECT_EQ(defaults.userIdleTimeout, 10);
    EXPECT_TRUE(defaults.showToolBar);
    EXPECT_TRUE(defaults.noZoom);
    EXPECT_TRUE(defaults.noExit);
    EXPECT_FALSE(defaults.noPrint);

    const OperatorSettings read = ReadOperatorSettings("UserIdleTimeout=0\r\nNoZoom=0\r\nNoPrint=5\r\n", 1);
    EXPECT_EQ(read.userIdleTimeout, 0);
    EXPECT_FALSE(read.noZoom);
    EXPECT_TRUE(read.noPrint);
}

TEST(StationTask, AFailureOfTheMainThreadIsJournalledAndGoesNoFurther) {
    const LogCapture journal{kLogError};
    EXPECT_NO_THROW(OnMainThread([] { throw Exception{"the cycle\r\nfailed"}; }));
    EXPECT_NE(journal.Text().find("the cycle failed"), std::string::npos);
}
