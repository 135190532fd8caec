/*
 * Keeps one PrinterSetup per process; instance() is null before set() or after its deletion.
 */
#include "app/printers/printer_setup_service.h"

namespace pos {

namespace {
QPointer<PrinterSetup> current;
}

void PrinterSetup::set(PrinterSetup* setup) {
    current = setup;
}

PrinterSetup* PrinterSetup::instance() {
    return current;
}

}  // namespace pos
