#pragma once

// The child side of the store crash test: the test program starts itself with
// QPOS_CRASH_CHILD set, and main() runs this workload instead of the tests until the parent
// kills it.

namespace pos::test {

// True when this process was started as the child.
bool isCrashChild();
// Saves, edits, closes and uploads orders forever, writing each accepted one to the journal.
int crashChildMain();

}  // namespace pos::test
