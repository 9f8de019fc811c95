// kmbusio: the I/O cards of the controller's own card bus as points.
#include "runtime/io/kmbusio/kmbus_io.h"

int main(int argc, char** argv) {
    return velmora::kmbus::RunKmbusIo(velmora::kmbus::kCardBus, argc, argv);
}
