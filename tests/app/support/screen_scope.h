#pragma once

#include <QStringList>

namespace pos::test {

// For a test that loads the whole user interface: collects what the QML engine and the Qt Quick
// modules report while it lives (the application's own log lines are not), and, when it goes,
// puts the message handler back and clears every application singleton. Declare it after the
// services the test registers, so they are cleared before they go.
class ScreenScope {
public:
    ScreenScope();
    ~ScreenScope();
    ScreenScope(const ScreenScope&) = delete;
    ScreenScope& operator=(const ScreenScope&) = delete;

    QStringList warnings() const;
};

}  // namespace pos::test
