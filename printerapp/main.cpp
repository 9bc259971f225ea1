// qz-printer-app: our models as driverless IPP printers (PAPPL), printing through the filter.
#include "app.h"

int main(int argc, char *argv[]) {
    return qzapp::Run(argc, argv);
}
