#include "client/log.h"

namespace pos {

// Warnings and worse by default; QT_LOGGING_RULES="pos.*.debug=true" shows the rest.
Q_LOGGING_CATEGORY(lcApi, "pos.api", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStore, "pos.store", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSession, "pos.session", QtWarningMsg)
Q_LOGGING_CATEGORY(lcQueue, "pos.queue", QtWarningMsg)

}  // namespace pos
