#include "client/log.h"

namespace pos {

Q_LOGGING_CATEGORY(lcApi, "pos.api")
Q_LOGGING_CATEGORY(lcStore, "pos.store")
Q_LOGGING_CATEGORY(lcSession, "pos.session")
Q_LOGGING_CATEGORY(lcQueue, "pos.queue")

}  // namespace pos
