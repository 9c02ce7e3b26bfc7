// What the eight kinds of control share: their creation, geometry, write-back and end.
//
// A control's own procedure keeps its peer's geometry up to date and detaches its record. What the user does is told to
// the control's container, where each kind that listens has put one procedure of its own.
#pragma once

#include <map>
#include <mutex>

#include "awt_callback.h"
#include "awt_geometry.h"
#include "awt_ids.h"
#include "awt_misc.h"
#include "awt_operation.h"
#include "awt_window.h"
#include "wisp/controls.h"

namespace awt {

// Attached until the control's window is destroyed. For the server thread only.
struct ControlData : Record {
    wisp::Window hwnd{};
    uint16_t id = 0;
    IDType idType = IDType::kNone;  // kNone unless the id is from the table of control ids
    Root<Hawt_Component> hjava;
    wisp::WindowProc pfn = nullptr;
    ControlData* next = nullptr;      // for the kinds that have a ControlList
    ControlData* previous = nullptr;  // the same
    uint64_t listed = 0;              // the same: how many had been listed before it
    Dimensions dimensions;

    virtual void show(bool shown);
    // Carries out a change of `dimensions`. The control never shows at an intermediate geometry.
    virtual void place(bool resized);
    // The height that Java is told for that of the window.
    virtual int32_t heightForJava(int32_t height) const { return height; }
    virtual void onDestroy() {}

    // The first geometry: this size, in the container's top-left corner.
    void startAt(int32_t width, int32_t height);
    // Moves a control that has been hidden for a change of geometry to this row of Wisp's.
    void reappearAt(int32_t x, int32_t y, bool shown);
    // Answers whether it was shown.
    bool hideForChange();
};

using ContainerSlot = wisp::WindowProc WindowData::*;

struct ControlPlan {
    wisp::WindowPlan window{};  // by default, its parent is the container's inner window
    IDType idType = IDType::kNone;
    const FontData* font = nullptr;
    wisp::WindowProc procedure = nullptr;
    wisp::WindowProc containerProcedure = nullptr;
    ContainerSlot containerSlot = nullptr;  // keeps what `containerProcedure` replaces
};

// Without a window, the record is detached again.
bool createControlWindow(ControlData& control, WindowData& container, ControlPlan plan);

// A record for the peer, and its window. Null after a failure, which has been reported.
template <class Data>
Ref<Data> createControl(Handle* peer, WindowData& container, const ControlPlan& plan) {
    Ref<Data> control = attachRecord<Data>(static_cast<Hawt_Component*>(peer));
    return control && createControlWindow(*control, container, plan) ? control : nullptr;
}

// That of the font peer if there is one, else the default of the container's frame.
Ref<FontData> fontFor(const WindowData& container, Hawt_Font* hfnt = nullptr);
void setControlFont(const ControlData& control, const FontData& font);

// As `narrow`, with a trace of "label=text".
std::string tracedText(const char* label, const Hjava_lang_String* string);
// In the control's font.
wisp::TextBox measureText(const ControlData& control, std::string_view text);
// Gives a control whose text has this size some room around it.
void startWithRoomFor(ControlData& control, int32_t width, int32_t height);
void setWidth(const ControlData& control, int32_t width);

// The body of a control's own procedure.
wisp::Result serveControl(Procedure& procedure, const wisp::Message& message, const char* verb = "calling");
// How a container procedure hands every message to the one that it replaced.
wisp::Result passToContainer(Procedure& procedure, const wisp::Message& message, ContainerSlot slot);

// Whether the message is this notice from a control of this kind.
bool isNotice(const Procedure& procedure, const wisp::Message& message, IDType type, wisp::Notice notice);

// The record of the control that sent the message, if that is this notice.
template <class Data>
Ref<Data> noticeFrom(const Procedure& procedure, const wisp::Message& message, IDType type, wisp::Notice notice) {
    return isNotice(procedure, message, type, notice) ? recordOf<Data>(message.mp2.as<wisp::Window>()) : nullptr;
}

// The living controls of a kind whose messages name them by id alone, the newest first.
class ControlList {
  public:
    void add(ControlData& control);
    void remove(const ControlData& control);
    // UINT16_MAX after reporting that there is none.
    uint16_t lowestFreeId();

    template <class Data>
    Ref<Data> find(uint16_t id) {
        Ref<Data> control = recordOf<Data>(windowOf(id));
        if (control) trace(kProcedureGroup, "Found xd=%p", static_cast<void*>(control.get()));
        return control;
    }

  private:
    wisp::Window windowOf(uint16_t id);

    // Guarded by mapSem_, as are each control's `next`, `previous` and `listed`.
    std::mutex mapSem_;
    ControlData* first_ = nullptr;
    uint64_t listed_ = 0;
    // By id, and then by age: the newest of an id is its last. Only when ids run out do two controls share one.
    std::map<std::pair<uint16_t, uint64_t>, ControlData*> byId_;
    IdSpace ids_;
    std::once_flag mapInitd_;
};

// Defines the server operation `name`, whose statement sees its `request` and the record `control`.
#define CONTROL_OPERATION(name, Data, peer, ...)                                              \
    void Iawt_WServer_##name(Dawt_WServer_##name* request) {                                  \
        operate<Data>(__func__, request, request->peer, [&](Data& control) { __VA_ARGS__; }); \
    }

// The five operations that every kind has.
#define COMMON_CONTROL_OPERATIONS(kind, Data, peer)                                             \
    CONTROL_OPERATION(kind##Show, Data, peer, control.show(true))                               \
    CONTROL_OPERATION(kind##Hide, Data, peer, control.show(false))                              \
    CONTROL_OPERATION(kind##Dispose, Data, peer, check(wisp::destroyWindow(control.hwnd)))      \
    CONTROL_OPERATION(kind##MoveTo, Data, peer, moveControl(control, request->nX, request->nY)) \
    CONTROL_OPERATION(kind##Reshape, Data, peer,                                                \
                      reshapeControl(control, {request->nX, request->nY, request->nWidth, request->nHeight}))

// Both act only on what differs from the geometry last asked for.
void moveControl(ControlData& control, int32_t x, int32_t y);
void reshapeControl(ControlData& control, const Dimensions& asked);

}  // namespace awt
