// The natives of the class Inspector (inspector.h): a native library's view of the heap and the threads.
#include <sys/mman.h>

#include <iterator>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "alloc.h"
#include "dll_main.h"
#include "exceptions.h"
#include "javastring.h"
#include "monitor.h"
#include "objects.h"
#include "stubs.h"
#include "threads.h"

namespace {

// Memory far above the low region whose addresses have, in their low halves, the addresses of the heap: so have the
// addresses of code, of the C heap and of the host's stack now and then, wherever the host puts them. Two parts cover
// the whole of the low region, each as large as a mapping that the collector takes for one.
// One shadow is mapped as the library is loaded, which the collector is told of; the other only when it is used, as
// the C library maps more heaps and large blocks. Both lie where the thread sanitizer lets a program map.
constexpr uint64_t kShadowHigh = uint64_t{0x7e90} << 32;
constexpr uint64_t kLaterShadowHigh = uint64_t{0x7ea0} << 32;
constexpr uint64_t kShadowPart = uint64_t{1} << 30;
bool shadowed = false;

// Their protections differ, so that the host keeps them apart.
bool mapShadowOfLowRegion(uint64_t high) {
    bool whole = true;
    for (const auto& [part, protection] : {std::pair{uint64_t{0}, PROT_READ}, {kShadowPart, PROT_READ | PROT_WRITE}}) {
        void* wanted = reinterpret_cast<void*>(high | part);
        void* mapped = mmap(wanted, kShadowPart, protection,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
        whole = whole && mapped == wanted;
    }
    return whole;
}

void unmapShadowOfLowRegion(uint64_t high) { munmap(reinterpret_cast<void*>(high), 2 * kShadowPart); }

}  // namespace

VM_EXPORT int DllMain(koda::ModuleHandle, uint32_t reason) {
    if (reason == kAttach) shadowed = mapShadowOfLowRegion(kShadowHigh);
    return 1;
}

namespace {

koda::Event arrived;
koda::Event released;
GlobalRoot kept;

constexpr int32_t kLitterBytes = 200000;

// Leaves copies of the handle and the body address of new garbage all over the stack below the caller, as the deeper
// calls of a native method do: only dead words point at it.
[[gnu::noinline, gnu::no_sanitize("address")]] void litterDeadStack() {
    Handle* garbage = ArrayAlloc(T_BYTE, kLitterBytes);
    volatile uint32_t room[8192];
    for (size_t i = 0; i + 1 < std::size(room); i += 2) {
        room[i] = koda::toWord(garbage);
        room[i + 1] = garbage ? garbage->obj.bits() : 0;
    }
}

// Puts in `words` the addresses in a shadow of the handle and the body of new garbage, as a native method holds
// addresses of its own.
[[gnu::noinline]] void addressesBesideGarbage(volatile uint64_t* words, uint64_t high) {
    Handle* garbage = ArrayAlloc(T_BYTE, kLitterBytes);
    words[0] = high | koda::toWord(garbage);
    words[1] = high | (garbage ? garbage->obj.bits() : 0);
}

// Collects while its frame holds the addresses, in the shadow that the library mapped or, when `mappedNow`, in one that
// it maps first. Answers whether it could make them.
bool Inspector_collectBesideAddresses(Handle*, bool mappedNow) {
    const uint64_t high = mappedNow ? kLaterShadowHigh : kShadowHigh;
    const bool mapped = mappedNow ? mapShadowOfLowRegion(high) : shadowed;
    volatile uint64_t words[2];
    addressesBesideGarbage(words, high);
    gc(0, 1);
    if (mappedNow) unmapShadowOfLowRegion(high);
    return mapped && words[0] != words[1];
}

void Inspector_run(Handle*, Hjava_lang_String* command) {
    const std::string name = *wholeCString(command, 100);
    if (name == "DumpThreads") DumpThreads();
    if (name == "DumpMonitors") DumpMonitors();
    if (name == "DumpHasFinalizerQ") DumpHasFinalizerQ();
    if (name == "DumpFinalizeMeQ") DumpFinalizeMeQ();
    if (name == "printPool") printPool("pool");
    if (name == "printHandles") printHandles("handles");
    if (name == "validatePool") validatePool(false);
    if (name == "asyncGC") asyncGC();
    if (name == "compact") gc(0, kCompactAlways);
    if (name == "litteredGC") {
        litterDeadStack();
        gc(0, 1);
    }
}

// Upside down, so that the number keeps nothing alive.
int32_t Inspector_placeOf(Handle*, Handle* object) { return ~object->obj.bits(); }

// Copied on a thread that the virtual machine does not know.
void Inspector_keep(Handle*, Handle* object) {
    const GlobalRoot root(object);
    std::thread([&] { kept = root; }).join();
}

Handle* Inspector_kept(Handle*) { return kept.get(); }

void Inspector_awaitArrival(Handle*) {
    BlockingRegion region;
    arrived.wait();
}

void Inspector_release(Handle*) { released.post(); }

// Foreign code that knows nothing of safe points.
void Inspector_blockUnannounced(Handle*) {
    arrived.post();
    released.wait();
}

[[gnu::noinline]] char* pointIntoNewText() {
    return reinterpret_cast<char*>(unhand(MakeByteString("a text that must stay put", 26))) + 7;
}

// Leaves no stale pointer in what will be the frames of the next call.
[[gnu::noinline, gnu::no_sanitize("address")]] void wipeStack() {
    volatile char room[16384];
    for (volatile char& byte : room) byte = 0;
}

// Blocks with only a pointer into the middle of a body.
bool Inspector_blockInsideBody(Handle*) {
    const char* inside = pointIntoNewText();
    wipeStack();
    BlockingRegion outer;
    { BlockingRegion inner; }
    arrived.post();
    released.wait();
    return std::string_view(inside) == "that must stay put";
}

// Blocks with an exception pending that nothing else refers to.
void Inspector_blockAfterRaising(Handle*) {
    SignalError(nullptr, "java/lang/IOException", "still here");
    wipeStack();
    BlockingRegion region;
    arrived.post();
    released.wait();
}

// Blocks where its deeper calls have left words that point at garbage.
void Inspector_blockOverLitter(Handle*) {
    litterDeadStack();
    BlockingRegion region;
    arrived.post();
    released.wait();
}

bool Inspector_keepsAcross(Handle*, Handle* task) {
    constexpr int32_t kLength = 1000;
    Handle* held = ArrayAlloc(T_INT, kLength);
    if (!held) return false;
    for (int32_t i = 0; i < kLength; ++i) held->obj.as<int32_t>()[i] = i * 7;
    execute_java_dynamic_method(nullptr, task, "run", "()V");
    if (exceptionOccurred(EE()) || obj_length(held) != kLength) return false;
    for (int32_t i = 0; i < kLength; ++i) {
        if (held->obj.as<int32_t>()[i] != i * 7) return false;
    }
    return true;
}

int32_t Inspector_releaseAll(Handle*, Handle* object) { return monitorReleaseAll(object); }
void Inspector_restore(Handle*, Handle* object, int32_t holds) { monitorRestore(object, holds); }

// A host thread ends holding the object's monitor; the next one has its id, and enters a monitor of its own before
// it asks. The result is how often it holds the object's, or -1 when it has another id.
int32_t Inspector_holdsOfTheNextHostThread(Handle*, Handle* object, Handle* other) {
    koda::ThreadId ended = koda::kNoThread;
    std::thread([&] {
        ended = koda::currentThreadId();
        monitorEnter(object);
    }).join();
    int32_t holds = -1;
    std::thread([&] {
        if (koda::currentThreadId() != ended) return;
        monitorEnter(other);
        monitorExit(other);
        holds = monitorReleaseAll(object);
    }).join();
    return holds;
}

// Enters and leaves a monitor as its thread ends. Made before the thread's first monitor, it ends after the monitors
// have seen the thread end.
struct EnterAtEnd {
    Handle* object = nullptr;
    ~EnterAtEnd() {
        if (!object) return;
        monitorEnter(object);
        monitorExit(object);
    }
};

thread_local EnterAtEnd enterAtEnd;

std::vector<Handle*> handlesIn(HArrayOfObject* array) { return {elementsOf(array).begin(), elementsOf(array).end()}; }

// Host threads, a few at a time, each end holding the monitor of an object of its own, and enter and leave the last
// object's as they end.
void Inspector_endHoldingEach(Handle*, HArrayOfObject* array, Handle* last) {
    constexpr size_t kAtOnce = 8;
    const std::vector<Handle*> objects = handlesIn(array);
    BlockingRegion region;
    std::vector<std::jthread> starters;
    for (size_t starter = 0; starter < kAtOnce; ++starter) {
        starters.emplace_back([&, starter] {
            for (size_t i = starter; i < objects.size(); i += kAtOnce) {
                std::thread([object = objects[i], last] {
                    enterAtEnd.object = last;
                    monitorEnter(object);
                }).join();
            }
        });
    }
}

// How many monitors of the objects a new host thread holds, which first enters and leaves the array's own.
int32_t Inspector_holdsOfANewHostThread(Handle*, HArrayOfObject* array) {
    const std::vector<Handle*> objects = handlesIn(array);
    int32_t holds = 0;
    BlockingRegion region;
    std::thread([&] {
        monitorEnter(array);
        monitorExit(array);
        for (Handle* object : objects) holds += monitorReleaseAll(object);
    }).join();
    return holds;
}

void announceAndEnd(Hjava_lang_Thread* thread) {
    ExecEnv ee;
    InitializeExecEnv(&ee, thread);
    sysThreadInit(unhand(thread)->PrivateInfo, &ee);
    std::puts("native thread ran");
    sysThreadExit();
}

void Inspector_createUnstarted(Handle*, Hjava_lang_Thread* thread, int32_t stackSize) {
    threadCreate(thread, THR_USER, stackSize, announceAndEnd);
}

// Breaks a handle for the time of one check.
void Inspector_validateWithBadTable(Handle*, Handle* object) {
    const uint32_t methods = std::exchange(object->methods, 32);
    validatePool(false);
    object->methods = methods;
}

}  // namespace

DEFINE_STUB(Inspector_run, kStatic)
DEFINE_STUB(Inspector_placeOf, kStatic)
DEFINE_STUB(Inspector_keep, kStatic)
DEFINE_STUB(Inspector_kept, kStatic)
DEFINE_STUB(Inspector_awaitArrival, kStatic)
DEFINE_STUB(Inspector_release, kStatic)
DEFINE_STUB(Inspector_blockUnannounced, kStatic)
DEFINE_STUB(Inspector_blockInsideBody, kStatic)
DEFINE_STUB(Inspector_blockAfterRaising, kStatic)
DEFINE_STUB(Inspector_blockOverLitter, kStatic)
DEFINE_STUB(Inspector_keepsAcross, kStatic)
DEFINE_STUB(Inspector_collectBesideAddresses, kStatic)
DEFINE_STUB(Inspector_releaseAll, kStatic)
DEFINE_STUB(Inspector_restore, kStatic)
DEFINE_STUB(Inspector_holdsOfTheNextHostThread, kStatic)
DEFINE_STUB(Inspector_endHoldingEach, kStatic)
DEFINE_STUB(Inspector_holdsOfANewHostThread, kStatic)
DEFINE_STUB(Inspector_createUnstarted, kStatic)
DEFINE_STUB(Inspector_validateWithBadTable, kStatic)
