// Creating, placing and ending a control.
#include "awt_control.h"

namespace awt {
namespace {

namespace msg = wisp::msg;

void releaseControl(ControlData& control) {
    if (control.idType != IDType::kNone) freeIDType(control.id);
    detachRecord(control);
}

void writeBack(const ControlData& control, const wisp::Position& position) {
    if (position.flags & wisp::kMove) writeBackOrigin(unhand(control.hjava), control.hwnd, position);
    if (position.flags & wisp::kSize) {
        writeBackSize(unhand(control.hjava), position.width, control.heightForJava(position.height));
    }
}

}  // namespace

// ---- Creation

bool createControlWindow(ControlData& control, WindowData& container, ControlPlan plan) {
    if (plan.idType != IDType::kNone) {
        plan.window.id = allocIDType(plan.idType);
        trace("Window id=%u", plan.window.id);
    }
    if (!plan.window.parent) plan.window.parent = container.hwnd;
    plan.window.owner = plan.window.parent;
    trace("Using parent hwnd=%p", printable(plan.window.parent));
    control.id = plan.window.id;
    control.idType = plan.idType;
    control.hwnd = check(wisp::createWindow(plan.window));
    trace("Created hwnd=%p", printable(control.hwnd));
    if (!control.hwnd) {
        releaseControl(control);
        return false;
    }
    if (plan.font) setControlFont(control, *plan.font);
    if (plan.containerSlot) subclassOnce(plan.window.parent, plan.containerProcedure, container.*plan.containerSlot);
    setRecord(control.hwnd, &control);
    control.pfn = check(wisp::subclassWindow(control.hwnd, plan.procedure));
    return true;
}

Ref<FontData> fontFor(const WindowData& container, Hawt_Font* hfnt) {
    Ref<FontData> given = recordOf<FontData>(hfnt);
    return given ? given : container.frameData->defaultFont;
}

void setControlFont(const ControlData& control, const FontData& font) {
    check(wisp::setFontParam(control.hwnd, font.fontNameSize));
}

std::string tracedText(const char* label, const Hjava_lang_String* string) {
    std::string text = narrow(string);
    trace("%s=%s", label, text.c_str());
    return text;
}

wisp::TextBox measureText(const ControlData& control, std::string_view text) {
    return check(wisp::textBox(wisp::WindowSpace(control.hwnd), text)).value_or(wisp::TextBox());
}

// ---- Geometry

void ControlData::show(bool shown) { check(wisp::showWindow(hwnd, shown)); }

void ControlData::startAt(int32_t width, int32_t height) {
    reshape(hwnd, 0, 0, width, height);
    dimensions = {0, 0, width, height};
}

bool ControlData::hideForChange() {
    const bool shown = isShown(hwnd);
    check(wisp::showWindow(hwnd, false));
    return shown;
}

void ControlData::reappearAt(int32_t x, int32_t y, bool shown) {
    check(wisp::setPosition(hwnd, {shown ? wisp::kMove | wisp::kShow : wisp::kMove, x, y}));
}

void ControlData::place(bool resized) {
    const bool shown = hideForChange();
    if (resized) check(wisp::sizeWindow(hwnd, dimensions.width, dimensions.height));
    reappearAt(dimensions.originX, cnvY(hwnd, dimensions.originY), shown);
}

void moveControl(ControlData& control, int32_t x, int32_t y) {
    if (control.dimensions.moveTo(x, y)) control.place(false);
}

void reshapeControl(ControlData& control, const Dimensions& asked) {
    if (control.dimensions.become(asked)) control.place(true);
}

void startWithRoomFor(ControlData& control, int32_t width, int32_t height) {
    control.startAt(saturate(static_cast<int64_t>(width * 1.1)), saturate(static_cast<int64_t>(height * 1.5)));
}

void setWidth(const ControlData& control, int32_t width) {
    check(wisp::sizeWindow(control.hwnd, width, positionOf(control.hwnd).height));
}

// ---- Procedures

wisp::Result serveControl(Procedure& procedure, const wisp::Message& message, const char* verb) {
    const auto control = recordOf<ControlData>(message.window);
    if (!control) return procedure.answer(0);
    if (message.code == msg::kDestroy) {
        procedure.note();
        control->onDestroy();
        releaseControl(*control);
    }
    const wisp::Result result = procedure.passOn(control->pfn, verb);
    if (message.code == msg::kPositionChanged) {
        procedure.note();
        writeBack(*control, *message.mp1.as<const wisp::Position*>());
    }
    return result;
}

wisp::Result passToContainer(Procedure& procedure, const wisp::Message& message, ContainerSlot slot) {
    const auto container = recordOf<WindowData>(message.window);
    return procedure.passOn(container ? (*container).*slot : nullptr);
}

bool isNotice(const Procedure& procedure, const wisp::Message& message, IDType type, wisp::Notice notice) {
    if (message.code != msg::kControl) return false;
    const auto notification = message.mp1.as<wisp::Notification>();
    if (notification.notice != notice || queryIDType(notification.id) != type) return false;
    procedure.note();
    return true;
}

// ---- Controls by id

void ControlList::add(ControlData& control) {
    std::call_once(mapInitd_, [] { trace("Initialising global data"); });
    std::scoped_lock lock(mapSem_);
    control.next = std::exchange(first_, &control);
    if (control.next) control.next->previous = &control;
    control.listed = listed_++;
    byId_.emplace(std::pair(control.id, control.listed), &control);
    ids_.take(control.id);
}

void ControlList::remove(const ControlData& control) {
    std::scoped_lock lock(mapSem_);
    const auto entry = byId_.find({control.id, control.listed});
    if (entry == byId_.end() || entry->second != &control) return;
    byId_.erase(entry);
    if (const auto other = byId_.lower_bound({control.id, 0}); other == byId_.end() || other->first.first != control.id)
        ids_.free(control.id);
    (control.previous ? control.previous->next : first_) = control.next;
    if (control.next) control.next->previous = control.previous;
}

uint16_t ControlList::lowestFreeId() {
    std::optional<uint16_t> id;
    {
        std::scoped_lock lock(mapSem_);
        id = ids_.firstFree();
    }
    if (!id || *id == UINT16_MAX) reportExhaustion();
    return id.value_or(UINT16_MAX);
}

wisp::Window ControlList::windowOf(uint16_t id) {
    std::scoped_lock lock(mapSem_);
    const auto after = byId_.upper_bound({id, UINT64_MAX});
    if (after == byId_.begin()) return {};
    const auto& [key, control] = *std::prev(after);
    return key.first == id ? control->hwnd : wisp::Window();
}

}  // namespace awt
