#pragma once

// The announcements of the connection watch that the floor plan, the order menu and the
// payment screen share: one green message when the connection comes back, one error alert
// when it goes (the alert's closing is reported back to the session).

#include <QString>

#include "app/common/app_shell.h"
#include "app/common/session.h"

namespace pos {

// Applies the watch once and shows what it says; titleKey and textKey name the alert's texts.
ConnectionNews watchConnection(Backend& backend, AppShell& shell, const QString& titleKey,
                               const QString& textKey);

// From now on, tells the user whenever the backend reports that this device could not keep a
// write (Backend::storageNotWritable): one alert at a time, a new one once it was closed.
void watchStorage(Backend& backend, AppShell& shell);

}  // namespace pos
