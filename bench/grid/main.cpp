#include "bench/grid/figures.h"
#include "platform/ui/testing/ui_test_bed.h"

int main() {
    velmora::UiTestBed bed;
    velmora::bench::Report report;
    velmora::bench::MeasurePlainGrid(report);
    velmora::bench::MeasureDataGrid(report);
    velmora::bench::MeasureDataTree(report);
    return report.ExitCode();
}
