#pragma once

#include <QLoggingCategory>

namespace pos {

// Developer log of printing: transports, spooler and device channel outcomes.
Q_DECLARE_LOGGING_CATEGORY(lcPrint)

}  // namespace pos
