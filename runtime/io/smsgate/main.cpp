// smsgate: the node's points for abonents by SMS, and their commands.
#include "runtime/io/smsgate/sms_gate.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "smsgate",
        .title = "Velmora-4 Runtime SMS Server.",
        .version = "4.0.27.20",
        .entries = {ServerEntry(32, "")},
        .requiredTables = kServerTables,
    };
    return RunTask<sms::SmsGate>(profile, argc, argv);
}
