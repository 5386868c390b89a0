// Votes in a room: calling one, casting yes/no, counting each tick, cancelling.
#pragma once
#include <string>
#include <vector>

#include "common/sim/world.h"

constexpr uint16_t VoteDuration = 1200;  // 20 seconds

// Player votes (TPlayer::Vote).
enum TVoteChoice : uint8_t { vtNone = 0, vtNo = 1, vtYes = 2 };

// The "callvote" command: words[0] is "callvote", words[1] the vote
// command, words[2] its argument.
void StartVote(TPlayer& p, const std::vector<std::string>& words);
// The "yes" / "no" commands; nothing while no vote runs.
void CastVote(TPlayer& p, bool yes);
// Every slot of the room forgets its vote.
void ClearVotes(TRoom& room);
// The administrator's "cancelvote".
void CancelVote(TRoom& room, const TPlayer& admin);
// Counts the votes of a running vote; passes, or fails when its time is up.
void VoteTick(TRoom& room);
// Hooks VoteTick into the room tick.
void InstallVoteSteps();
