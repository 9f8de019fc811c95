// deviceview: shows the device tree's records, picked by number or ID and filtered by group and address.
#include "tools/viewers/printers/devices.h"

namespace velmora {
namespace {

constexpr ToolHelp kHelp{
    .letters = "A:iea:DNC",
    .title = "Velmora-4 Runtime devices viewer.",
    .usage =
        "Usage: deviceview [-A number] [-i] [-e] [-a addr] [-D] [-N] [-C]\n"
        "                 [devce1 device2 ...]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -i         Print only I/O devices.\n"
        "  -e         Print only Server devices.\n"
        "  -a addr    Print devices with given address pattern.\n"
        "  -D         Select devices using IDs instead of numbers.\n"
        "  -N         Display a numerical field values as is without interpretation.\n"
        "  -C         Use Conf SHM to operate on instead of Work SHM.\n"
        "  device     Device number to operate on.\n",
};

struct Options : ViewerOptions {
    bool Shows(const DeviceRecord& device) const {
        const bool inGroup = groups == 0 || (Underlying(device.ieType) & groups) != 0;
        return inGroup && device.sIndex.View().find(address) != std::string_view::npos;
    }

    std::int32_t groups = 0;  // bits of DeviceGroup
    std::string address;
};

Options ReadOptions(Words words) {
    Options options;
    ToolOptions line{words, kHelp};
    while (const int letter = line.Next()) {
        switch (letter) {
            case 'i': options.groups |= Underlying(DeviceGroup::IoDevice); break;
            case 'e': options.groups |= Underlying(DeviceGroup::DataServer); break;
            case 'a': options.address = line.Argument(); break;
            default: options.Take(letter, line);
        }
    }
    options.records = line.Operands();
    return options;
}

}  // namespace

int DeviceViewMain(Words words) {
    const Options options = ReadOptions(words);
    const Viewer viewer{options};
    const std::span<DeviceRecord> devices = viewer.shm.devices;
    viewer.RequireArea(!devices.empty(), kDeviceTexts.missing);
    const TableView table{devices};  // devices are never looked up by name
    Selection shown = ListedOrInUse(SelectRecords(table, options, kDeviceTexts), table);
    std::erase_if(shown, [&](int number) { return !options.Shows(devices[number]); });
    PrintBlocks(shown, kDeviceTexts, [&](int number) { PrintDevice(number, devices[number], viewer.style); });
    return EXIT_SUCCESS;
}

}  // namespace velmora
