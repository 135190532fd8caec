#pragma once

// Every limit the server holds a client to, in one place. A shop's server shares its network
// with guests' phones and sometimes the internet, so each value bounds what one client (or
// many) can make the server hold: memory, threads, file descriptors, disk.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace pos::server::limits {

using namespace std::chrono_literals;

// --- Requests -------------------------------------------------------------------------------

// Request body, whatever its transfer encoding (length or chunked). The largest thing a till
// sends is one order with all its lines (a few KiB; 300 lines with notes stay under 200 KiB).
inline constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
// Chunked bodies on the wire: the chunk framing may add half again (a sane client sends large
// chunks); a body cut into tiny chunks is refused rather than held.
inline constexpr std::size_t kMaxChunkedWireBytes = kMaxBodyBytes + kMaxBodyBytes / 2;
// Request line and headers together. Our clients send about ten headers in under 1 KiB; the
// longest request line (a history page) is under 200 bytes.
inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;
// Header lines of one request: ours send about ten; proxies may add a few.
inline constexpr std::size_t kMaxHeaderCount = 64;
// From the first byte of a request to the end of its headers. A device sends its headers in
// one packet; ten seconds cover a bad Wi-Fi link, not a client that trickles a line at a time.
inline constexpr auto kHeadTimeout = 10s;
// From the end of the headers to the end of the body: 1 MiB at 40 KiB/s.
inline constexpr auto kBodyTimeout = 30s;
// A kept-alive connection with no request. Devices poll every 3 seconds and keep theirs; an
// idle one gives its slot back.
inline constexpr auto kIdleTimeout = 10s;
// The same for a connection that has not yet shown a valid session or signed in: a device
// sends its request as soon as it connects, and slow heads, slow bodies and idle sockets
// from unknown addresses give their slots back sooner.
inline constexpr auto kUnknownHeadTimeout = 5s;
inline constexpr auto kUnknownBodyTimeout = 15s;
inline constexpr auto kUnknownIdleTimeout = 5s;
// Time for a client to take its answer (answers are written from memory, without a thread).
inline constexpr auto kWriteTimeout = 30s;
// After a refusal the server reads and drops what the client still sends for this long, so
// the client reads the refusal instead of a reset connection.
inline constexpr auto kDrainTime = 1s;
inline constexpr std::size_t kMaxDrainBytes = 4 * 1024 * 1024;

// --- Connections ----------------------------------------------------------------------------

// Open connections in all. Waiting connections cost a descriptor and a small buffer, no
// thread; the cap keeps the descriptors under the process limit (raised to this at start).
inline constexpr std::size_t kMaxConnections = 2048;
// Open connections from one address. Qt opens up to six connections per server, and twenty
// devices behind one NAT address make 120.
inline constexpr std::size_t kMaxConnectionsPerAddress = 128;
// Slots that only signed-in connections may take. Unknown connections share the rest, and when
// it is full the one that has waited longest for a request is dropped for the newcomer, so a
// flood of connections from many addresses neither keeps out the shop's devices nor a device
// that connects to sign in.
inline constexpr std::size_t kSignedInSlots = 512;
// Connections the kernel queues before they are accepted: a burst of devices reconnecting
// after a Wi-Fi drop must not wait a SYN retry (1 s) for a slot.
// Event streams (push.h): a device holds one; a few more from one address are a tablet
// reconnecting or a shop behind one router's address translation.
inline constexpr std::size_t kMaxStreams = 1024;
inline constexpr std::size_t kMaxStreamsPerAddress = 32;
// An idle stream gets a comment line this often, so the device knows within seconds that the
// server is there (it then needs no probe of its own) and routers keep the connection. A few
// bytes a device every 2.5 s cost the server next to nothing.
inline constexpr auto kStreamKeepAlive = 2500ms;
// A stream is closed after this long; the device resumes it at once with the last event id
// (and shows its session again, which may have ended meanwhile).
inline constexpr auto kStreamLifetime = 10min;
// Notices not yet taken by a device that does not read: beyond this its stream is closed.
inline constexpr std::size_t kMaxStreamBacklog = 64 * 1024;

inline constexpr int kListenBacklog = 1024;
// Bytes held in all request and answer buffers together. A connection whose request would go
// beyond it is answered 503; 64 MiB is sixty full-size bodies at once.
inline constexpr std::size_t kMaxBufferedBytes = 64 * 1024 * 1024;
// Over that budget, a signed-in connection is still served while its address holds less than
// this (up to twice the budget in all): answers a client does not read hold back its address.
inline constexpr std::size_t kMaxBufferedPerAddress = 4 * 1024 * 1024;

// --- Log-ins --------------------------------------------------------------------------------

// Password checks at once. Each argon2id check takes 64 MiB for about 0.1 s; two keep the
// peak near 130 MiB on top of the server's own, and there are two cores.
inline constexpr int kPasswordChecks = 2;
// A log-in that waits longer than this for a check is answered 503 (try again).
inline constexpr auto kPasswordWait = 5s;
// Log-in attempts per address: a burst of 20 (a shop's tablets signing in at the start of a
// shift, behind one NAT address), then one every 3 seconds.
inline constexpr double kLoginBurstPerAddress = 20;
inline constexpr auto kLoginRefillPerAddress = 3s;
// Failed log-ins of one account from one address before that pair backs off; then each
// attempt waits twice as long as the last, from 1 second up to 5 minutes. A success clears
// the count.
inline constexpr int kLoginFreeFailures = 10;
// Failed log-ins of one account from addresses that never signed in to it, all together,
// before those back off the same way (known devices do not).
inline constexpr int kLoginFreeUnknownFailures = 30;
// Unknown devices' log-ins waiting for a password check; more are answered 503 at once, so a
// flood from many addresses holds a few request threads, not all of them.
inline constexpr int kPasswordQueueUnknown = 8;
inline constexpr auto kLoginMaxBackOff = 5min;
// Addresses and accounts remembered by the log-in limits; the least recently seen are
// forgotten first.
inline constexpr std::size_t kLoginTrackedKeys = 10000;

// A session unused for this long ends (the shop's "session_days" setting, 1 to 365, sets it);
// each use renews it once half of it has passed, so a device in use is never signed out.
inline constexpr int kSessionDays = 30;
inline constexpr int kMaxSessionDays = 365;

// --- Stored values --------------------------------------------------------------------------

// A device serial (the "Device-Serial" header, a POS id's path): a platform's machine id is
// under 64 characters.
inline constexpr std::size_t kMaxSerialBytes = 128;
// POS ids of one shop: far above the tills and tablets a shop runs, and each is one row
// and one invoice series.
inline constexpr std::int64_t kMaxPosIds = 1000;

// Any amount of money in one record (a price, a bill, a drawer): far above what a shop takes
// in a bill or holds in a drawer, and small enough that years of sums stay exact to the satang.
inline constexpr double kMaxAmount = 100'000'000;
// Quantity of one order line.
inline constexpr std::int64_t kMaxQty = 10'000;
// The shop's kitchen record, which every kitchen display downloads every 3 seconds: a day of a
// busy shop (1,000 orders of ten lines, about 2 MiB) fits twice.
inline constexpr std::size_t kMaxKitchenBytes = 4 * 1024 * 1024;
// Any text a device stores (a note, a name, a notification's message): a long kitchen note in
// Thai is a few hundred bytes.
inline constexpr std::size_t kMaxTextBytes = 4096;
// Lines and log entries of one order: a busy table's bill has a few dozen lines, and each
// removal of a line adds a log entry.
inline constexpr std::size_t kMaxOrderLines = 1000;
inline constexpr std::size_t kMaxOrderLogs = 1000;
// Staff notifications: a shop keeps its newest this many (each device polls the newest), and
// takes at most this many a minute (a busy shop posts one or two per order, a few a minute).
inline constexpr std::int64_t kMaxNotificationsPerShop = 5000;
inline constexpr double kNotificationsPerMinute = 600;
// History pages: offsets stay far from overflow and within what a shop has.
inline constexpr std::int64_t kMaxPage = 1'000'000;

// --- Storage --------------------------------------------------------------------------------

// Write-ahead log size at which the checkpointer stops writers for a moment and empties it.
// Its passive rounds cannot finish while readers and writers keep coming, and the log then
// grows without end; at 16 MiB the pause is a few tens of milliseconds and the log stays far
// under 64 MiB even at thousands of writes a second.
inline constexpr std::int64_t kWalTruncateBytes = 16 * 1024 * 1024;
// Runs of one request whose transaction lost a race on a shared PostgreSQL database (the
// same key inserted by another server, a deadlock). Each loser finds the winner's row on the
// next run, so a second run nearly always succeeds.
inline constexpr int kTxnAttempts = 5;

}  // namespace pos::server::limits
