#pragma once

// The application's QML modules are static: an executable that loads qrc:/Qpos/Main.qml (the
// application, the screen tests, the benchmarks) includes this header once, in the file of its
// main(), and links qpos_ui. A new module is added here and to qpos_ui.

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QposPlugin)
Q_IMPORT_QML_PLUGIN(Qpos_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Qpos_BackOfficePlugin)
Q_IMPORT_QML_PLUGIN(Qpos_OrderingPlugin)
Q_IMPORT_QML_PLUGIN(Qpos_KitchenPlugin)
Q_IMPORT_QML_PLUGIN(Qpos_PaymentPlugin)
Q_IMPORT_QML_PLUGIN(Qpos_PrintersPlugin)
Q_IMPORT_QML_PLUGIN(Qpos_CommonPlugin)
