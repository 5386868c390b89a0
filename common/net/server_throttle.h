// Rate limits for what unauthenticated senders can make the server do: guessing the
// rcon password and asking for the (large) room list answer.
#pragma once
#include <cstdint>
#include <string>

// Wrong rcon passwords allowed from one address before it is locked out, and for how long.
constexpr int RconAttemptsAllowed = 3;
constexpr uint32_t RconLockoutTicks = 600;
// Info queries answered per second from one address, and in all.
constexpr int InfoQueriesPerAddress = 5;
constexpr int InfoQueriesTotal = 200;

// Checks an offered rcon password from address against the server's password.
// True only when the server has a password, the offer equals it and the address is
// not locked out. An empty offer is no attempt. Wrong offers count; the last allowed one
// locks the address out for RconLockoutTicks with a console line for the admin.
bool CheckRconPassword(uint32_t address, const std::string& offered,
                       const std::string& serverPassword);
// True while the address may not try a password.
bool RconLockedOut(uint32_t address);
// True when an info query from address may be answered now (and counts it).
bool InfoQueryAllowed(uint32_t address);
// One tick passes (called at the start of every receive step).
void ThrottleTick();
void ResetThrottle();
