// The dataflow's trace: one line for each visit to an instruction, written in these pieces. Each does nothing unless
// verify_verbose is set.
#pragma once

#include <set>

#include "verifier/check_code.h"
#include "verifier/pool.h"

namespace verifier {

void traceInstruction(const Types& types, int number, const DecodedInstruction& instruction, const State& before);
void traceMember(const MemberReference& member);
void traceText(const char* text);
// A successor, marked when it is still to be visited.
void traceSuccessor(int target, bool isHandler, const std::set<int>& changed);
void traceResult(const Types& types, const State& after);

}  // namespace verifier
