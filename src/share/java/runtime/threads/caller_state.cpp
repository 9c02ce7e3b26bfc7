// koda_with_caller_state: the registers that a call preserves, and the caller's stack pointer, exactly as they were at
// the call. Whatever the caller holds lies in them or at and above that stack pointer; what lies below is the callee's.
//
// koda_call_native: a call that passes on none of the caller's values in registers. The callee's frames save the
// registers that they use, and would so show the collector whatever the caller last held in them.
//
// koda_clear_stack_below: zeroes the given bytes (a multiple of 16) right below the caller's stack pointer and return
// address. The stack pointer moves below them first, so a signal that comes meanwhile is handled beneath.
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

    .globl koda_call_native
    .type koda_call_native, @function
koda_call_native:
    .cfi_startproc
    pushq %rbp
    .cfi_adjust_cfa_offset 8
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    pushq %rbx
    .cfi_offset %rbx, -24
    pushq %r12
    .cfi_offset %r12, -32
    pushq %r13
    .cfi_offset %r13, -40
    pushq %r14
    .cfi_offset %r14, -48
    pushq %r15
    .cfi_offset %r15, -56
    subq $8, %rsp
    movq %rsp, (%rcx)
    movq %rdi, %rax
    movq %rsi, %rdi
    movq %rdx, %rsi
    xorl %ebx, %ebx
    xorl %ecx, %ecx
    xorl %edx, %edx
    xorl %r8d, %r8d
    xorl %r9d, %r9d
    xorl %r10d, %r10d
    xorl %r11d, %r11d
    xorl %r12d, %r12d
    xorl %r13d, %r13d
    xorl %r14d, %r14d
    xorl %r15d, %r15d
    call *%rax
    leaq -40(%rbp), %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    .cfi_def_cfa %rsp, 8
    ret
    .cfi_endproc
    .size koda_call_native, .-koda_call_native

    .globl koda_clear_stack_below
    .hidden koda_clear_stack_below
    .type koda_clear_stack_below, @function
koda_clear_stack_below:
    .cfi_startproc
    movq %rsp, %rdx
    .cfi_def_cfa_register %rdx
    movq %rdi, %rcx
    subq %rdi, %rsp
    movq %rsp, %rdi
    shrq $3, %rcx
    xorl %eax, %eax
    rep stosq
    movq %rdx, %rsp
    .cfi_def_cfa_register %rsp
    ret
    .cfi_endproc
    .size koda_clear_stack_below, .-koda_clear_stack_below
    .section .note.GNU-stack,"",@progbits
    .text
)");
#elif defined(__aarch64__)
static_assert(sizeof(CallerState::registers) == 19 * 8);
// The frame record, then the state: the stack pointer, x19 to x28, the caller's frame pointer x29, and d8 to d15, in
// which a compiler may keep an integer or a pointer across a call as well.
//
// koda_call_native saves the preserved registers in its own frame, which the collector skips, and clears every general
// and vector register before the call.
asm(R"(
    .text
    .globl koda_with_caller_state
    .type koda_with_caller_state, %function
koda_with_caller_state:
    .cfi_startproc
    sub sp, sp, #176
    .cfi_def_cfa_offset 176
    stp x29, x30, [sp, #0]
    .cfi_offset x29, -176
    .cfi_offset x30, -168
    add x9, sp, #176
    stp x9, x19, [sp, #16]
    stp x20, x21, [sp, #32]
    stp x22, x23, [sp, #48]
    stp x24, x25, [sp, #64]
    stp x26, x27, [sp, #80]
    stp x28, x29, [sp, #96]
    stp d8, d9, [sp, #112]
    stp d10, d11, [sp, #128]
    stp d12, d13, [sp, #144]
    stp d14, d15, [sp, #160]
    mov x29, sp
    mov x9, x0
    add x0, sp, #16
    blr x9
    ldp x29, x30, [sp, #0]
    add sp, sp, #176
    .cfi_def_cfa_offset 0
    ret
    .cfi_endproc
    .size koda_with_caller_state, .-koda_with_caller_state

    .globl koda_call_native
    .type koda_call_native, %function
koda_call_native:
    .cfi_startproc
    stp x29, x30, [sp, #-160]!
    .cfi_def_cfa_offset 160
    .cfi_offset x29, -160
    .cfi_offset x30, -152
    mov x29, sp
    stp x19, x20, [sp, #16]
    stp x21, x22, [sp, #32]
    stp x23, x24, [sp, #48]
    stp x25, x26, [sp, #64]
    stp x27, x28, [sp, #80]
    stp d8, d9, [sp, #96]
    stp d10, d11, [sp, #112]
    stp d12, d13, [sp, #128]
    stp d14, d15, [sp, #144]
    .cfi_offset x19, -144
    .cfi_offset x20, -136
    .cfi_offset x21, -128
    .cfi_offset x22, -120
    .cfi_offset x23, -112
    .cfi_offset x24, -104
    .cfi_offset x25, -96
    .cfi_offset x26, -88
    .cfi_offset x27, -80
    .cfi_offset x28, -72
    .cfi_offset d8, -64
    .cfi_offset d9, -56
    .cfi_offset d10, -48
    .cfi_offset d11, -40
    .cfi_offset d12, -32
    .cfi_offset d13, -24
    .cfi_offset d14, -16
    .cfi_offset d15, -8
    mov x9, sp
    str x9, [x3]
    mov x9, x0
    mov x0, x1
    mov x1, x2
    mov x2, xzr
    mov x3, xzr
    mov x4, xzr
    mov x5, xzr
    mov x6, xzr
    mov x7, xzr
    mov x8, xzr
    mov x10, xzr
    mov x11, xzr
    mov x12, xzr
    mov x13, xzr
    mov x14, xzr
    mov x15, xzr
    mov x16, xzr
    mov x17, xzr
    mov x19, xzr
    mov x20, xzr
    mov x21, xzr
    mov x22, xzr
    mov x23, xzr
    mov x24, xzr
    mov x25, xzr
    mov x26, xzr
    mov x27, xzr
    mov x28, xzr
    movi v0.2d, #0
    movi v1.2d, #0
    movi v2.2d, #0
    movi v3.2d, #0
    movi v4.2d, #0
    movi v5.2d, #0
    movi v6.2d, #0
    movi v7.2d, #0
    movi v8.2d, #0
    movi v9.2d, #0
    movi v10.2d, #0
    movi v11.2d, #0
    movi v12.2d, #0
    movi v13.2d, #0
    movi v14.2d, #0
    movi v15.2d, #0
    movi v16.2d, #0
    movi v17.2d, #0
    movi v18.2d, #0
    movi v19.2d, #0
    movi v20.2d, #0
    movi v21.2d, #0
    movi v22.2d, #0
    movi v23.2d, #0
    movi v24.2d, #0
    movi v25.2d, #0
    movi v26.2d, #0
    movi v27.2d, #0
    movi v28.2d, #0
    movi v29.2d, #0
    movi v30.2d, #0
    movi v31.2d, #0
    blr x9
    ldp x19, x20, [sp, #16]
    ldp x21, x22, [sp, #32]
    ldp x23, x24, [sp, #48]
    ldp x25, x26, [sp, #64]
    ldp x27, x28, [sp, #80]
    ldp d8, d9, [sp, #96]
    ldp d10, d11, [sp, #112]
    ldp d12, d13, [sp, #128]
    ldp d14, d15, [sp, #144]
    ldp x29, x30, [sp], #160
    .cfi_def_cfa_offset 0
    .cfi_restore x29
    .cfi_restore x30
    ret
    .cfi_endproc
    .size koda_call_native, .-koda_call_native

    .globl koda_clear_stack_below
    .hidden koda_clear_stack_below
    .type koda_clear_stack_below, %function
koda_clear_stack_below:
    .cfi_startproc
    mov x9, sp
    .cfi_def_cfa_register x9
    sub x10, x9, x0
    mov sp, x10
1:
    cmp x10, x9
    b.hs 2f
    stp xzr, xzr, [x10], #16
    b 1b
2:
    mov sp, x9
    .cfi_def_cfa_register sp
    ret
    .cfi_endproc
    .size koda_clear_stack_below, .-koda_clear_stack_below
    .section .note.GNU-stack,"",%progbits
    .text
)");
#else
#error "The registers that a call preserves on this processor are unknown"
#endif
