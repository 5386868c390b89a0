/*
 * A vote runs while the room's VoteTimer is above 0. StartVote checks the caller, stores the
 * command and argument, starts the timer and clears all votes before recording the caller's yes.
 * CastVote changes one slot's vote. VoteTick is installed into RoomSteps and so runs only on the
 * server; it counts down, passes as soon as the yes share of humans in the game reaches VoteRatio,
 * and reports failure when the timer runs out.
 */
#include "common/sim/votes.h"

#include "common/sim/maps.h"
#include "common/sim/rooms.h"

namespace {

// "map" is checked separately because it needs an argument.
bool IsVoteCommand(const std::string& word) {
  return word == "mapnext" || word == "matchreset" || word == "matchend";
}

// Humans in the game (spectators and bots never count) and their yes votes.
void CountVotes(const TRoom& room, int& players, int& yes) {
  players = 0;
  yes = 0;
  for (const TPlayer& p : Players) {
    if (p.Room != &room || p.State < psDead || p.IsBot) continue;
    players++;
    if (p.Vote == vtYes) yes++;
  }
}

void CarryOut(TRoom& room) {
  const std::string command = room.VoteCommand;
  if (command == "map")
    ChangeMapByName(room, room.VoteArg);
  else if (command == "mapnext")
    NextMap(room);
  else if (command == "matchreset")
    MatchReset(room);
  else if (command == "matchend")
    MatchEnd(room);
}

std::string VoteText(const TRoom& room) {
  return room.VoteCommand + " " + room.VoteArg;
}

}  // namespace

void StartVote(TPlayer& p, const std::vector<std::string>& words) {
  if (words.size() < 2 || p.Room == nullptr) return;
  TRoom& room = *p.Room;
  if (!RoomHasFlag(room, rfVotes)) {
    RoomMessage(room, lcServer, "votes not enabled");
    return;
  }
  if (p.State == psSpectator) {
    RoomMessage(room, lcServer, "spectators can`t start a vote");
    return;
  }
  if (room.VoteTimer > 0) {
    RoomMessage(room, lcServer, Cut255(p.Name + ": another vote already in progress"));
    return;
  }
  room.VoteCommand.clear();
  room.VoteArg.clear();
  // "map" without an argument falls through and, like any unknown command, is dropped silently.
  if (words[1] == "map" && words.size() >= 3) {
    room.VoteCommand = "map";
    room.VoteArg = Cut255(words[2]);
  } else if (IsVoteCommand(words[1])) {
    room.VoteCommand = words[1];
  } else {
    return;
  }
  RoomMessage(room, lcServer, Cut255(p.Name + ": called vote for: " + VoteText(room)));
  room.VoteTimer = VoteDuration;
  // Votes are cleared before the caller's yes is recorded, so that yes survives.
  ClearVotes(room);
  p.Vote = vtYes;
  RoomMessage(room, lcServer, Cut255(p.Name + ": vote yes"));
}

void CastVote(TPlayer& p, bool yes) {
  if (p.Room == nullptr || p.Room->VoteTimer == 0) return;
  const uint8_t choice = yes ? vtYes : vtNo;
  // A message appears only when the choice changes. Spectators may vote, but CountVotes ignores
  // them.
  if (p.Vote != choice)
    RoomMessage(*p.Room, lcServer, Cut255(p.Name + (yes ? ": vote yes" : ": vote no")));
  p.Vote = choice;
}

void ClearVotes(TRoom& room) {
  for (TPlayer& p : Players)
    if (p.Room == &room) p.Vote = vtNone;
}

void CancelVote(TRoom& room, const TPlayer& admin) {
  RoomMessage(room, lcServer, Cut255(admin.Name + ": canceled the vote"));
  // Only the timer stops; the votes stay until the next StartVote clears them.
  room.VoteTimer = 0;
}

void VoteTick(TRoom& room) {
  if (room.VoteTimer == 0) return;
  // The timer drops before counting, so the tick that ends the vote still gets a last pass check.
  room.VoteTimer--;
  int players = 0, yes = 0;
  CountVotes(room, players, yes);
  // No humans gives -1, so nothing passes, even with VoteRatio 0. Example: 3 humans, 2 yes and
  // ratio 0.5 give 0.67, which passes at once. The fail line counts every human who did not vote
  // yes, non-voters included, as no.
  const float share = players == 0 ? -1.0f : float(yes) / float(players);
  if (share >= room.VoteRatio) {
    room.VoteTimer = 0;
    RoomMessage(room, lcServer, Cut255("server: vote passed for: " + VoteText(room)));
    CarryOut(room);
  } else if (room.VoteTimer == 0) {
    RoomMessage(room, lcServer,
                Cut255("server: vote failed for(" + std::to_string(yes) + " \"yes\"/" +
                       std::to_string(players - yes) + " \"no\")" + VoteText(room)));
  }
}

void InstallVoteSteps() {
  RoomSteps.VoteTick = VoteTick;
}
