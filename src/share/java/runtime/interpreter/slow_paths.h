// What handlers leave to functions of their own, to stay short.
#pragma once

#include "classes.h"
#include "interpreter/cell.h"

// In invokeinterface_quick: the slot in which the method was found last.
constexpr int kCachedSlotByte = 4;

// An array answers the methods of java/lang/Object.
inline const methodtable* methodTableFor(const Handle* receiver) {
    return isArray(receiver) ? classobject->methodtable : obj_methodtable(receiver);
}

// ---- execute.cpp: these take over from the handler, and leave the machine's state in the frames ----

[[gnu::cold]] void raiseAt(const Cell* ip, const char* exception, const char* detail, JavaFrame* frame, ExecEnv* ee);
// Passes the safe point on the way to a branch's target.
[[gnu::cold]] void pollAt(const Cell* target, stack_item* optop, JavaFrame* frame, ExecEnv* ee);
void callInvoker(methodblock* mb, stack_item* args, ExecEnv* ee, const Attention* attention);
// Of an object whose class has a finalizer, which it registers once the constructor has returned normally.
void callConstructor(methodblock* mb, stack_item* args, ExecEnv* ee, const Attention* attention);
void searchAndInvoke(const Cell* ip, stack_item* args, ExecEnv* ee, const Attention* attention);
void returnSlowly(const Cell* ip, stack_item* optop, ExecEnv* ee, const Attention* attention);

// ---- services.cpp: these answer null or false after raising ----

Handle* newArray(int type, int32_t count, ClassClass* elementClass, ExecEnv* ee);
Handle* newMultiArray(ClassClass* arrayClass, int dimensions, stack_item* counts, ExecEnv* ee);
Handle* newFromName(Hjava_lang_String* name, ExecEnv* ee);
bool checkElement(Handle* value, ClassClass* elementClass, ExecEnv* ee);
bool checkCast(Handle* object, ClassClass* cb, ExecEnv* ee);
// Finds the method of an interface call, and remembers its slot in the instruction.
methodblock* findInterfaceMethod(const Cell* ip, Handle* receiver, ExecEnv* ee);
void reportStackHeight(JavaFrame* frame);
