/*
 * Defines the logging category that the printing code writes to.
 */
#include "client/printing/print_log.h"

namespace pos {

Q_LOGGING_CATEGORY(lcPrint, "qpos.print")

}  // namespace pos
