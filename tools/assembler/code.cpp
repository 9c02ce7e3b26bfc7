// Resolves labels and measures the operand stack.
#include "code.h"

#include <algorithm>
#include <set>

namespace kasm {
namespace {

bool fallsThrough(int opcode) {
    return opcode != opc_goto && opcode != opc_athrow && (opcode < opc_ret || opcode > opc_return);
}

}  // namespace

Bytes& Code::emit(int opcode, int stackChange) {
    instructions_.emplace(size(), Instruction{opcode, stackChange});
    open_ = fallsThrough(opcode);
    return bytes_.u1(opcode);
}

void Code::emitJump(int opcode, const Target& target) {
    emit(opcode);
    appendOffset(target, 2);
}

void Code::appendOffset(const Target& target, int width) {
    instructions_.rbegin()->second.jumps.push_back({target, size(), width});
    bytes_.data.resize(size() + width);
}

void Code::defineLabel(const std::string& label, const Cursor& place) {
    if (!labels_.emplace(label, size()).second) place.fail("label " + label + " is defined twice");
    open_ = true;
}

void Code::addHandler(const Target& from, const Target& to, const Target& entry, int catchType) {
    handlers_.push_back({from, to, entry, catchType});
}

int Code::offsetOf(const Target& target, int base) const {
    if (target.label.empty()) return base + target.number;
    const auto found = labels_.find(target.label);
    if (found == labels_.end()) target.place.fail("unknown label " + target.label);
    return found->second;
}

// Visits each instruction once: in sound code every path brings the same height.
int Code::maxStack() const {
    std::vector<std::pair<int, int>> pending;  // offset, height
    for (const Handler& handler : handlers_) pending.emplace_back(offsetOf(handler.entry), 1);
    int highest = pending.empty() ? 0 : 1;
    pending.emplace_back(0, 0);
    std::set<int> seen;
    while (!pending.empty()) {
        const auto [offset, before] = pending.back();
        pending.pop_back();
        auto found = instructions_.find(offset);
        if (found == instructions_.end() || !seen.insert(offset).second) continue;
        const Instruction& instruction = found->second;
        const int after = std::max(0, before + instruction.stackChange);
        highest = std::max(highest, after);
        for (const Jump& jump : instruction.jumps) pending.emplace_back(offsetOf(jump.target, offset), after);
        if (fallsThrough(instruction.opcode) && ++found != instructions_.end()) {
            pending.emplace_back(found->first, instruction.opcode == opc_jsr ? before : after);
        }
    }
    return highest;
}

void Code::write(Bytes& out) const {
    std::vector<uint8_t> code = bytes_.data;
    for (const auto& [offset, instruction] : instructions_) {
        for (const auto& [target, position, width] : instruction.jumps) {
            const int distance = offsetOf(target, offset) - offset;
            if (width == 2 && distance != static_cast<int16_t>(distance)) target.place.fail("the jump is too far");
            for (int i = 0; i < width; ++i) code[position + i] = static_cast<uint8_t>(distance >> 8 * (width - 1 - i));
        }
    }
    out.u2(code.size()).append(code).u2(handlers_.size());
    for (const auto& [from, to, entry, catchType] : handlers_) {
        out.u2(offsetOf(from)).u2(offsetOf(to)).u2(offsetOf(entry)).u2(catchType);
    }
}

}  // namespace kasm
