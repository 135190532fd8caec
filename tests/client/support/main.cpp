// The client tests run their coroutines with QCoro::waitFor, which needs an application object.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include "crash_child.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (pos::test::isCrashChild()) return pos::test::crashChildMain();
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
