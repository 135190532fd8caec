#pragma once

// The demo Thai restaurant: its shops, users, menu and a few open orders, and the pictures of
// its menu. Not part of the server library: the qpos-server binary links this module, and so
// do the tests and benchmarks that run on the demo shop.

#include <string>

#include "server/server.h"

namespace pos::server {

// Creates the demo restaurant (`shops` copies of it, each with its own users) when the
// database holds no shop. Returns the demo users' e-mails and passwords as "email password"
// lines, or "" when nothing was created (also when another server seeded it at the same moment).
std::string seedDemo(PosServer& server, const std::string& password = {}, int shops = 1);
// Opens a few orders on the demo floor and in the kitchen when the shop has none yet; returns
// how many.
int seedDemoOrders(PosServer& server);
// Serves the demo menu's pictures (demo_pictures.h) beside the server's own paths.
void serveDemoPictures(PosServer& server);

}  // namespace pos::server
