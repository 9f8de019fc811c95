// How long the debugger takes to run a cycle at the image's command limit, against a free run of the same image
// on a bare machine in the same process; and how long the watch panel's point grid takes to repaint after a cycle of a
// project with the largest points table.

#include "bench/support/report.h"
#include "core/log/log.h"
#include "desktop/workbench/iec_editor/debug/debugger.h"
#include "desktop/workbench/iec_editor/debug/watch_grids.h"
#include "platform/base/format.h"
#include "platform/controls/graphics/canvas.h"
#include "tests/support/iec/program_builder.h"

using namespace velmora;

namespace {

constexpr int kRuns = 7;
constexpr std::int32_t kWantedCommands = 990'000;
constexpr int kMaxRows = 65'535;  // points of a project: the largest MAX_ROWS of the points table
constexpr TSize kPanelPage{1024, 768};

Bytes LoopImage(std::int32_t iterations) {
    test::ProgramBuilder program;
    program.Main().Var("i", "DINT").Var("sum", "DINT").Var("x", "LREAL");
    program.Main().Body(Format("FOR i := 1 TO %d DO\nsum := sum + i MOD 7;\nx := x + 0.5;\nEND_FOR;", iterations));
    return program.Compile();
}

std::int32_t FreeCycle(Bytes& image, BoundMachinePtr& machine) {
    if (!machine && VmInitMachine(image, machine) == -1) throw std::runtime_error{"the image does not load"};
    VmResetMachine(*machine);
    return VmRunProgram(*machine);
}

}  // namespace

int main() {
    LogSetLevel(kLogWarning);
    // As many loop passes as make the cycle nearly as long as the machine allows.
    Bytes probe = LoopImage(10'000);
    BoundMachinePtr probeMachine;
    const std::int32_t perTenThousand = FreeCycle(probe, probeMachine);
    Bytes image = LoopImage(static_cast<std::int32_t>(std::int64_t{kWantedCommands} * 10'000 / perTenThousand));

    BoundMachinePtr machine;
    const std::int32_t commands = FreeCycle(image, machine);
    const bench::Seconds free = bench::MedianTime(kRuns, [&] { bench::Keep(FreeCycle(image, machine)); });

    TDebugger debugger;
    debugger.PreparePointTables(0);
    debugger.LoadProgram(image, "Main", 1);
    const bench::Seconds debug = bench::MedianTime(kRuns, [&] {
        debugger.Run();
        bench::Keep(debugger.Host()->GetCommandCount());
    });
    if (debugger.Host()->GetCommandCount() != commands || debugger.State() != TDebuggerState::Running) {
        std::fprintf(stderr, "the debug run did %d commands, the free run %d\n", debugger.Host()->GetCommandCount(),
                     commands);
        return 1;
    }
    // The program writes a point in every cycle; the grid stands on the last page, where the written point is.
    test::ProgramBuilder points;
    points.Main().Var("v", "LREAL").Reads(kMaxRows).Writes(kMaxRows).Body("v := v + 1.0;");
    TDebugger watched;
    watched.PreparePointTables(kMaxRows);
    for (int no = 1; no <= kMaxRows; ++no) {
        watched.PointTables().configs[no].pointNo = no;
        watched.PointTables().configs[no].pointId = no;
        watched.PointTables().configs[no].daType = TBasicType::Lreal;
    }
    watched.LoadProgram(points.Compile(), "Main", 1);
    TDebugWatchGrids grids;
    grids.Attach(&watched);
    grids.Points().SetSize(kPanelPage);
    grids.Points().SetRow(kMaxRows);
    TBitmap page{kPanelPage.width, kPanelPage.height};
    const bench::Seconds repaint = bench::MedianTime(kRuns, [&] {
        watched.Run();
        grids.Refresh();
        TBitmapCanvas canvas{page};
        grids.Points().PaintTo(canvas);
    });

    bench::Report report;
    report.AtMost(Format("a cycle and a repaint of the point grid of %d points", kMaxRows), repaint,
                  std::chrono::milliseconds{16});
    const std::string name = Format("a debug Run of a cycle of %d commands", commands);
    report.AtMost(name, debug, std::chrono::milliseconds{100});
    report.Ratio(name, debug, "a free run of the same image", free, 1.5);
    return report.ExitCode();
}
