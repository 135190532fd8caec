#pragma once

// The CUPS client library, loaded when a raw job or a printer listing first needs it instead of
// with the application: it brings a dozen more libraries (TLS, service discovery) that a till
// printing to network or Bluetooth printers never uses, and each costs every start.

#include <cups/cups.h>

namespace pos {

struct CupsLibrary {
    decltype(&::cupsAddOption) addOption = nullptr;
    decltype(&::cupsFreeOptions) freeOptions = nullptr;
    decltype(&::cupsCreateJob) createJob = nullptr;
    decltype(&::cupsStartDocument) startDocument = nullptr;
    decltype(&::cupsWriteRequestData) writeRequestData = nullptr;
    decltype(&::cupsFinishDocument) finishDocument = nullptr;
    decltype(&::cupsCancelJob2) cancelJob2 = nullptr;
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
    decltype(&::cupsGetDests2) getDests2 = nullptr;
    decltype(&::cupsFreeDests) freeDests = nullptr;

    // The library with every function above, loaded at the first call; null when this system
    // has none (or one without them): the spooler then reports no printers and prints nothing.
    static const CupsLibrary* get();
};

}  // namespace pos
