#pragma once

// The waiter's ready board over the client: fed by the notification poll (a notice adds, a
// recall takes back), and kept in the device's preferences under "readyNotices" at every
// change, so that the count and the tiles' marks are there again after a restart.

namespace pos {

class Client;
class ReadyBoard;

// Restores what the device kept, then follows the poll. The board and the client outlive
// the connections (both are built once in main, or by a test).
void feedReadyBoard(Client& c, ReadyBoard& board);

}  // namespace pos
