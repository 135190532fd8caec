#pragma once

// Pictures of the demo menu, drawn by the server itself: a plate, bowl, glass or jar per item
// with colours and garnish chosen from the item's category and name, so the demo catalogue
// shows food rather than empty frames. Served at the addresses the client builds:
//   GET /uploads/restorants/<stem>_large.jpg   an item ("imageUrl" holds the stem)
//   GET /images/<category id>.jpg              a category without its own picture
// The bodies are PNG (Content-Type says so; image loaders read the content, not the name).

#include <httplib.h>

#include <string>
#include <string_view>
#include <vector>

#include "server/demo/demo_menu.h"

namespace pos::server {

class Database;

// The PNG of a demo item's stem, or "" when no demo item has that stem.
std::string demoItemPicture(std::string_view stem);

// Answers a GET under the picture folders (404 for any name that is not a demo picture) and
// returns true; returns false for every other path.
bool answerDemoPicture(Database& db, const httplib::Request& req, httplib::Response& res);

}  // namespace pos::server
