// What a kernel call answers. The numbers are Koda's, and appear in messages.
#pragma once

#define KODA_API __attribute__((visibility("default")))

namespace koda {

enum Status : int {
    kOk = 0,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kAccessDenied = 5,
    kInvalidHandle = 6,
    kNoMemory = 8,
    kNetworkPathNotFound = 53,
    kInvalidParameter = 87,
    kNotSuspended = 90,
    kBrokenPipe = 109,
    kInvalidName = 123,
    kProcNotFound = 127,
    kAlreadyExists = 183,
    kBadModule = 193,
    kPipeBusy = 231,
    kNotOwner = 288,
    kInvalidThread = 309,
    kQueueNameInUse = 332,
    kQueueNotFound = 343,
    kTimeout = 640,
};

}  // namespace koda
