/*
 * Keeps the session state object for QML; the QPointer reads nullptr after its destruction.
 */
#include "app/common/session_state.h"

namespace pos {

namespace {
QPointer<SessionState> g_state;
}

void SessionState::set(SessionState* state) {
    g_state = state;
}

SessionState* SessionState::instance() {
    return g_state.data();
}

}  // namespace pos
