/*
 * Turns the CUPS library into a table of function pointers at run time, so callers reach CUPS
 * through that table instead of through linking. The first get() does the loading and the lookups;
 * later calls return the remembered answer, a null one included, without trying again.
 */
#include "client/printing/cups_library.h"

#include <QLibrary>

#include "client/printing/print_log.h"

namespace pos {

namespace {

template <class F>
bool resolve(QLibrary& lib, const char* name, F& out) {
    // QLibrary hands back an untyped function pointer; F, deduced from the table's field, gives it
    // its real signature again.
    out = reinterpret_cast<F>(lib.resolve(name));
    return out != nullptr;
}

}  // namespace

const CupsLibrary* CupsLibrary::get() {
    static const CupsLibrary* loaded = []() -> const CupsLibrary* {
        static QLibrary lib(QStringLiteral("cups"), 2);  // libcups.so.2, kept to the end of the process
        static CupsLibrary cups;
        if (!lib.load()) {
            qCWarning(lcPrint) << "no CUPS library:" << lib.errorString();
            return nullptr;
        }
        // The chain stops at the first name not found and leaves the fields after it null, so the
        // table is handed out only when complete.
        const bool all = resolve(lib, "cupsAddOption", cups.addOption) &&
                         resolve(lib, "cupsFreeOptions", cups.freeOptions) &&
                         resolve(lib, "cupsCreateJob", cups.createJob) &&
                         resolve(lib, "cupsStartDocument", cups.startDocument) &&
                         resolve(lib, "cupsWriteRequestData", cups.writeRequestData) &&
                         resolve(lib, "cupsFinishDocument", cups.finishDocument) &&
                         resolve(lib, "cupsCancelJob2", cups.cancelJob2) &&
                         resolve(lib, "cupsLastErrorString", cups.lastErrorString) &&
                         resolve(lib, "cupsGetDests2", cups.getDests2) &&
                         resolve(lib, "cupsFreeDests", cups.freeDests);
        if (!all) qCWarning(lcPrint) << "the CUPS library lacks a function it needs";
        return all ? &cups : nullptr;
    }();
    return loaded;
}

}  // namespace pos
