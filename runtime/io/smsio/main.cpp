// smsio: values of remote abonents by SMS, and changed outputs sent to them.
#include "runtime/io/smsio/sms_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "smsio",
        .title = "Velmora-4 Runtime SMS I/O Task.",
        .version = "4.0.27.18",
        .entries = {InputEntry(30, ""), OutputEntry(31, "")},
        .requiredTables = kIoTables,
    };
    return RunTask<sms::SmsIo>(profile, argc, argv);
}
