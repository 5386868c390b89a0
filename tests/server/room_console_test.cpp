// The server's console copy of room log lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/hooks.h"
#include "common/sim/rooms.h"
#include "common/sim/world.h"
#include "server/server_hooks.h"

namespace {

// Collects every line handed to Hooks.Print; it is cleared before the room messages so only their
// console copies are counted.
std::vector<std::string> printed;

TEST(RoomConsole, RoomLinesArePrintedWithRoomNumberAndControlBytesEscaped) {
  ResetWorld();
  InstallServerHooks();
  // Set after InstallServerHooks so this capture replaces whatever print hook the server installs.
  Hooks.Print = [](const std::string& line) { printed.push_back(line); };
  printed.clear();
  Rooms.emplace_back();
  RoomCount = 1;
  TRoom& room = Rooms[0];
  RoomInit(room);
  // Number 4 is printed as "Room #5", one above the stored value.
  room.Number = 4;
  RoomMessage(room, lcChat, "Mallory: hi\x1b]0;owned\x07 \x7f!");
  RoomMessage(room, lcServer, "notice");
  ASSERT_EQ(printed.size(), 2u);
  // Control bytes 0x1B, 0x07 and 0x7F come out as \x with two uppercase hex digits, and printable
  // text passes unchanged.
  EXPECT_EQ(printed[0], "Room #5: Mallory: hi\\x1B]0;owned\\x07 \\x7F!");
  EXPECT_EQ(printed[1], "Room #5: SERVER: notice");
  // The log itself keeps the line as written.
  EXPECT_EQ(RoomLogLine(room, 1).Text, "Mallory: hi\x1b]0;owned\x07 \x7f!");
  // Puts the hooks back so the capturing lambda does not stay installed for later tests.
  ResetHooks();
}

}  // namespace
