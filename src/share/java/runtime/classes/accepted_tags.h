// The kinds of constant that an instruction may name: what the verifier demands, and what the interpreter resolves.
#pragma once

#include "oobj.h"
#include "opcodes.h"

constexpr unsigned acceptedTags(int opcode) {
    switch (opcode) {
        case opc_ldc1:
        case opc_ldc2: return tagMask(CONSTANT_Integer) | tagMask(CONSTANT_Float) | tagMask(CONSTANT_String);
        case opc_ldc2w: return tagMask(CONSTANT_Long) | tagMask(CONSTANT_Double);
        case opc_getstatic:
        case opc_putstatic:
        case opc_getfield:
        case opc_putfield: return tagMask(CONSTANT_Fieldref);
        case opc_invokevirtual:
        case opc_invokenonvirtual:
        case opc_invokestatic: return tagMask(CONSTANT_Methodref);
        case opc_invokeinterface: return tagMask(CONSTANT_InterfaceMethodref);
        default: return opcode < kFirstQuickOpcode ? tagMask(CONSTANT_Class) : ~tagMask(CONSTANT_InterfaceMethodref);
    }
}
