/*
 * Holds the app-wide objects that QML's Backend, Shell and Loc factories hand out, as plain
 * pointers that own nothing.
 */
#include "app/common/singletons.h"

namespace pos {

namespace {
struct Instances {
    Backend* backend = nullptr;
    AppShell* shell = nullptr;
    AppLocalizations* localizations = nullptr;
};

// Created on first use, so the accessors give nullptr before set().
Instances& instances() {
    static Instances i;
    return i;
}
}  // namespace

void AppSingletons::set(Backend* backend, AppShell* shell, AppLocalizations* localizations) {
    instances() = {backend, shell, localizations};
}

Backend* AppSingletons::backend() {
    return instances().backend;
}

AppShell* AppSingletons::shell() {
    return instances().shell;
}

AppLocalizations* AppSingletons::localizations() {
    return instances().localizations;
}

}  // namespace pos
