// The callback queue, the threads that serve it, and the library's entry, which starts and stops them.
#include "awt_callback.h"

#include <algorithm>
#include <atomic>

#include "alloc.h"
#include "awt_trace.h"
#include "awt_window.h"
#include "dll_main.h"
#include "koda/clock.h"
#include "koda/ipc.h"
#include "koda/threads.h"
#include "objects.h"
#include "sys_api.h"
#include "threads.h"

namespace awt {
namespace {

using CallBack = koda::Owner<CallBackData>;

constexpr std::string_view kThreadName = "Varn AWT pkg for Koda: CallBackThread";
constexpr size_t kCallBackStackSize = 0x10000;
constexpr size_t kTickStackSize = 8192;
constexpr uint32_t kTickMilliseconds = 200;

// Set before the callback thread is resumed. That thread alone reads the queue; the tick thread,
// `IssueCallBack` and `StopCallBackThread` write to it.
koda::QueueHandle hqCallBack;

// Set before a tick is written and cleared after it is taken, so it never stays set without one.
std::atomic<bool> ttPending;

void traceRecord(const CallBackData& record) {
    const int32_t* p = record.p;
    trace(kCallBackGroup, "Request is [%p,%s,%s,%u,x%x,x%x,x%x,x%x,x%x,x%x]", static_cast<void*>(record.jhnd.get()),
          record.methodName, record.methodSig, record.parmCount, p[0], p[1], p[2], p[3], p[4], p[5]);
}

// ---- Ticks

void TimerTickCallBack() {
    TraceScope scope(__func__, kCallBackGroup);
    // At most one tick waits in the queue. If a Java method keeps the callback thread busy for a
    // second, about five periods pass but a single tick is queued. A failed write clears the flag
    // again, or no tick would ever follow.
    if (!ttPending.exchange(true) && !checkKernel(koda::writeQueue(hqCallBack, {kTickElement}))) ttPending = false;
}

void TTthread(void*) {
    koda::Event due;
    koda::RepeatingTimer timer;
    // Without the timer this thread ends, and callbacks are served without ticks.
    if (!checkKernel(timer.start(kTickMilliseconds, due))) return;
    for (;;) {
        checkKernel(due.wait());
        TimerTickCallBack();
        // The event stays posted until it is reset; without this the next wait would return at
        // once and the loop would spin.
        due.reset();
    }
}

// ---- Delivery

// The signature says how many of the parameters the method takes. What the method throws is dropped.
void MakeCallBack(ExecEnv* ee, const CallBackData* record) {
    TraceScope scope(__func__, kCallBackGroup, "ee=%p,ptr=%p", static_cast<void*>(ee),
                     static_cast<const void*>(record));
    traceRecord(*record);
    if (record->parmCount > kMaxCallBackParameters) {
        return trace(kCallBackGroup, "oops shouldn't be here! - duff parmCount value %u", record->parmCount);
    }
    const int32_t* p = record->p;
    const auto call = [&](auto first) {
        // All the later parameters are passed every time, whatever `parmCount` says, and the
        // method takes those that its signature names.
        execute_java_dynamic_method(ee, record->jhnd, record->methodName, record->methodSig, first, p[1], p[2], p[3],
                                    p[4], p[5]);
    };
    // An object goes as the handle in its own field, not as the word in `p[0]`. That word keeps
    // the place, so that the numbers start at `p[1]` in either case.
    record->object ? call(record->object.get()) : call(p[0]);
    exceptionClear(ee);
}

bool isScroll(std::string_view method) {
    constexpr std::string_view kScrolls[] = {"lineUp", "lineDown", "pageUp", "pageDown", "dragAbsolute"};
    return std::ranges::find(kScrolls, method) != std::end(kScrolls);
}

// A scroll target may be any object; the lookup refuses all but a window.
Ref<WindowData> windowOf(Handle* target) { return recordOf<WindowData>(static_cast<Hawt_Window*>(target)); }

// A window that has been scrolled hears of no further scrolling until it has repainted what came into view. Only the
// latest such callback is held, and the next expose of any window releases it.
void deliver(ExecEnv* ee, CallBack record, CallBack& held) {
    const std::string_view method = record->methodName;
    if (isScroll(method)) {
        const auto window = windowOf(record->jhnd);
        // A target that has no window record is never held back; its callback goes straight to
        // Java.
        if (window && window->scrollUpdate) {
            // The assignment destroys a callback that was held before. If two `lineDown` requests
            // arrive while the window waits for its repaint, only the second survives.
            held = std::move(record);
            return;
        }
    }
    MakeCallBack(ee, record.get());
    if (method != "handleExpose") return;
    // The flag is cleared before the held callback runs, because that callback may scroll the
    // window again and its new mark must last until the next repaint.
    if (const auto window = windowOf(record->jhnd)) window->scrollUpdate = false;
    // Moving the record out leaves `held` empty. It goes to `MakeCallBack` directly, so it is
    // delivered even if its own window still waits for a repaint.
    if (const CallBack released = std::move(held)) MakeCallBack(ee, released.get());
}

koda::Status readElement(koda::QueueElement& element) {
    // The wait may be long, and within the region this Java thread counts as stopped. The region
    // ends with the read, before any Java object is touched.
    BlockingRegion blocking;
    return koda::readQueue(hqCallBack, element);
}

// A read fails only when the queue is gone.
void serveQueue(ExecEnv* ee) {
    // A scroll still held when serving ends is destroyed without being delivered.
    CallBack held;
    for (koda::QueueElement element; checkKernel(readElement(element));) {
        switch (element.code) {
            case kTickElement:
                trace(kCallBackGroup, "Timer tick received");
                sysThreadCheck(sysThreadSelf());
                // From here on the timer thread may queue the next tick.
                ttPending = false;
                break;
            case kCallBackElement:
                trace(kCallBackGroup, "Call back request");
                // Takes back the ownership that `IssueCallBack` gave up to the queue, so the
                // record is freed after delivery, or kept in `held`.
                deliver(ee, CallBack(static_cast<CallBackData*>(element.data)), held);
                break;
            case kEndElement: return trace(kCallBackGroup, "Termination request");
        }
    }
}

void CallBackThread(Hjava_lang_Thread* thread) {
    TraceScope scope(__func__, kCallBackGroup, "tid=%p", static_cast<void*>(thread));
    ExecEnv ee;
    InitializeExecEnv(&ee, thread);
    sysThreadInit(unhand(thread)->PrivateInfo, __builtin_frame_address(0));
    // If the tick thread cannot be started, the failure is reported and callbacks are served all
    // the same.
    if (koda::startThread(TTthread, kTickStackSize, nullptr) == koda::kNoThread) checkKernel(koda::Status{1});
    serveQueue(&ee);
    DeleteExecEnv(&ee, nullptr);
}

// ---- Attaching and detaching

void StartCallBackThread() {
    TraceScope scope(__func__, kCallBackGroup);
    checkKernel(koda::createQueue(callBackQueueName(), hqCallBack));
    checkKernel(koda::openQueue(callBackQueueName(), hqCallBack));

    auto* thread = static_cast<Hjava_lang_Thread*>(newobject(GetThreadClassBlock(), nullptr, EE()));
    if (!thread || threadCreate(thread, THR_SYSTEM, kCallBackStackSize, CallBackThread) != 0) {
        return reportOutOfMemory();
    }
    HArrayOfChar* name = MakeString(kThreadName.data(), kThreadName.size());
    unhand(thread)->name = name;
    objectConstructed(thread);
    // Resumed last, when the thread object has its name and counts as constructed, since
    // `CallBackThread` uses that object from its first lines.
    sysThreadResume(unhand(thread)->PrivateInfo);
}

void StopCallBackThread() {
    TraceScope scope(__func__, kCallBackGroup);
    // This only asks for the end: the thread stops when it takes the element, and the call does
    // not wait for that.
    checkKernel(koda::writeQueue(hqCallBack, {kEndElement}));
}

}  // namespace

void IssueCallBack(CallBack record) {
    TraceScope scope(__func__, kCallBackGroup, "ptr=%p", static_cast<void*>(record.get()));
    traceRecord(*record);
    // Ownership is given up before the write, because the callback thread may take and free the
    // record as soon as it is queued. Only after a failed write does it still belong here, and is
    // destroyed.
    CallBackData* queued = record.release();
    if (!checkKernel(koda::writeQueue(hqCallBack, {kCallBackElement, queued, sizeof *queued}))) koda::destroy(queued);
}

void callBack(Handle* target, const char* name, const char* signature, std::initializer_list<int32_t> numbers) {
    callBackWith(target, name, signature, nullptr, numbers);
}

void callBackWith(Handle* target, const char* name, const char* signature, Handle* object,
                  std::initializer_list<int32_t> numbers) {
    // A peer without a Java object has nobody to tell, so the callback is dropped silently.
    if (!target) return;
    CallBack record(koda::create<CallBackData>());
    if (!record) return reportOutOfMemory();
    record->jhnd = target;
    record->methodName = name;
    record->methodSig = signature;
    record->object = object;
    // The object counts as the first parameter. For a button's `selected`, `p[0]` holds the
    // object's word, `p[1]` the 0, and `parmCount` ends at 2.
    if (object) record->p[record->parmCount++] = static_cast<int32_t>(koda::toWord(object));
    assert(record->parmCount + numbers.size() <= kMaxCallBackParameters);
    for (const int32_t number : numbers) record->p[record->parmCount++] = number;
    IssueCallBack(std::move(record));
}

VM_EXPORT int DllMain(koda::ModuleHandle hmod, uint32_t reason) {
    VIXTRACE32(kVixStart, 0, __func__, nullptr, nullptr);
    TraceScope scope(__func__, kServerGroup, "hmod=%p, reason=%u", koda::fromWord<void>(hmod), reason);
    if (reason == kAttach) {
        trace("reason=DLL_PROCESS_ATTACH");
        StartCallBackThread();
    } else if (reason == kDetach) {
        trace("reason=DLL_PROCESS_DETACH");
        StopCallBackThread();
    }
    scope.setResult("rc=TRUE");
    return 1;
}

}  // namespace awt
