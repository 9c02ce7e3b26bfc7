// Callbacks: how events get from the window procedures to Java methods.
//
// A procedure never runs Java code for an event. It queues a record, and the callback thread makes the calls one at a
// time, in order, without the server's monitor.
#pragma once

#include <initializer_list>
#include <string>

#include "awt_record.h"
#include "koda/process.h"

namespace awt {

constexpr uint32_t kMaxCallBackParameters = 6;

struct CallBackData {
    Root<Handle> jhnd;  // the target
    const char* methodName = nullptr;
    const char* methodSig = nullptr;
    uint32_t parmCount = 0;
    int32_t p[kMaxCallBackParameters] = {};
    Root<Handle> object;  // when the first parameter is an object, p[0] is this handle
};

// The codes of the queue's elements. Only kCallBackElement carries data: a CallBackData made by koda::create.
enum CallBackElement : uint32_t { kCallBackElement = 0, kEndElement = 1, kTickElement = 2 };

inline std::string callBackQueueName() { return "\\QUEUES\\VarnAWT-" + std::to_string(koda::processId()); }

void IssueCallBack(koda::Owner<CallBackData> record);

// These fill a record and issue it. The texts must be static. A null target gets no call.
void callBack(Handle* target, const char* name, const char* signature, std::initializer_list<int32_t> numbers = {});
// For a method whose first parameter is an object.
void callBackWith(Handle* target, const char* name, const char* signature, Handle* object,
                  std::initializer_list<int32_t> numbers = {});

}  // namespace awt
