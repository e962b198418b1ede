// The design-time settings of the three charts of the main window.
#include "app/form1.h"
#include "chart/chartdesign.h"

void TForm1::InitChartDesign() {
    ApplyChartDesign(*this);
}
