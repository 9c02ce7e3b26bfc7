// koda_with_caller_state: the registers that a call preserves, and the caller's stack pointer, exactly as they were at
// the call. Whatever the caller holds lies in them or at and above that stack pointer; what lies below is the callee's.
#include <cstddef>

#include "sys_api.h"

static_assert(offsetof(CallerState, stack_pointer) == 0 && offsetof(CallerState, registers) == 8);

#if defined(__x86_64__)
static_assert(sizeof(CallerState::registers) == 6 * 8);
// The state lies in the frame of the routine, below the caller's stack pointer: the stack pointer, then r15, r14, r13,
// r12, rbx and rbp. Seven words keep the stack aligned for the call.
asm(R"(
    .text
    .globl koda_with_caller_state
    .type koda_with_caller_state, @function
koda_with_caller_state:
    .cfi_startproc
    pushq %rbp
    .cfi_adjust_cfa_offset 8
    pushq %rbx
    .cfi_adjust_cfa_offset 8
    pushq %r12
    .cfi_adjust_cfa_offset 8
    pushq %r13
    .cfi_adjust_cfa_offset 8
    pushq %r14
    .cfi_adjust_cfa_offset 8
    pushq %r15
    .cfi_adjust_cfa_offset 8
    leaq 56(%rsp), %rax
    pushq %rax
    .cfi_adjust_cfa_offset 8
    movq %rdi, %rax
    movq %rsp, %rdi
    call *%rax
    addq $56, %rsp
    .cfi_adjust_cfa_offset -56
    ret
    .cfi_endproc
    .size koda_with_caller_state, .-koda_with_caller_state
    .section .note.GNU-stack,"",@progbits
    .text
)");
#elif defined(__aarch64__)
static_assert(sizeof(CallerState::registers) == 11 * 8);
// The frame record, then the state: the stack pointer, x19 to x28, and the caller's frame pointer x29.
asm(R"(
    .text
    .globl koda_with_caller_state
    .type koda_with_caller_state, %function
koda_with_caller_state:
    .cfi_startproc
    sub sp, sp, #112
    .cfi_def_cfa_offset 112
    stp x29, x30, [sp, #0]
    .cfi_offset x29, -112
    .cfi_offset x30, -104
    add x9, sp, #112
    stp x9, x19, [sp, #16]
    stp x20, x21, [sp, #32]
    stp x22, x23, [sp, #48]
    stp x24, x25, [sp, #64]
    stp x26, x27, [sp, #80]
    stp x28, x29, [sp, #96]
    mov x29, sp
    mov x9, x0
    add x0, sp, #16
    blr x9
    ldp x29, x30, [sp, #0]
    add sp, sp, #112
    .cfi_def_cfa_offset 0
    ret
    .cfi_endproc
    .size koda_with_caller_state, .-koda_with_caller_state
    .section .note.GNU-stack,"",%progbits
    .text
)");
#else
#error "The registers that a call preserves on this processor are unknown"
#endif
