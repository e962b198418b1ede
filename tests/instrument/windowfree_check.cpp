// The instrument layer and the simulator work without a window: this program
// links only them and measures a start frequency from the in-process
// analyzer. It fails when any widget library came along with them.
#include "instrument/hp4294.h"
#include "instrument/measuringstate.h"
#include "instrument/siclobject.h"

#include <cstdio>
#include <cstring>
#include <link.h>

int main() {
    bool widgets = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            if (std::strstr(info->dlpi_name, "Qt6Widgets") || std::strstr(info->dlpi_name, "Qt6Gui"))
                *static_cast<bool*>(found) = true;
            return 0;
        },
        &widgets);
    if (widgets) {
        std::puts("the instrument layer pulled in a window library");
        return 1;
    }
    MeasuringState session;
    session.Sicl = std::make_shared<TSicl>("sim0", 2000);
    session.Sicl->OpenDevice(17, session.DeviceId);
    double start = 0;
    QueryReal(session, "STAR", start);
    if (start != 40) {
        std::printf("STAR? read as %g\n", start);
        return 1;
    }
    return 0;
}
