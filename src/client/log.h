#pragma once

// Developer log categories of the client. Lines carry no behaviour and never contain a token,
// a password or a full request header.

#include <QLoggingCategory>

namespace pos {

Q_DECLARE_LOGGING_CATEGORY(lcApi)
Q_DECLARE_LOGGING_CATEGORY(lcStore)
Q_DECLARE_LOGGING_CATEGORY(lcSession)
Q_DECLARE_LOGGING_CATEGORY(lcQueue)

}  // namespace pos
