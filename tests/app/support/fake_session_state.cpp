#include "support/fake_session_state.h"
