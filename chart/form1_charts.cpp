// The design-time settings of the main window's three charts.
#include "app/form1.h"

void TForm1::InitChartDesign() {}
