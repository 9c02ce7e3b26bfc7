// Toggles: check boxes, and radio buttons. A click flips the one clicked; keeping a group in order is left to Java.
#include "awt_control.h"

namespace awt {
namespace {

// Serves check boxes and radio buttons, both made from Wisp's button class. Clicks arrive as
// notices at the container, so creation hooks the container's procedure as well as the control's
// own. ToggleOwnerSubClassProc brings the check mark up to date and then tells Java.
struct ToggleData : ControlData {
    bool hrad = false;  // it has a radio group
};

wisp::Result ToggleOwnerSubClassProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    // The slot must be the one that toggleCreate names as containerSlot.
    const wisp::Result result = passToContainer(procedure, message, &WindowData::pfnToggle);
    if (const auto toggle = noticeFrom<ToggleData>(procedure, message, IDType::kToggle, wisp::Notice::kClicked)) {
        trace(kProcedureGroup, "Button clicked...");
        // A check box is made with kAutoCheckBox and flips by itself; a radio button is flipped
        // here. Either way the new state is in place before the callback, so a handler that asks
        // for it gets the new one.
        if (toggle->hrad) wisp::setCheck(toggle->hwnd, !wisp::isChecked(toggle->hwnd));
        callBack(toggle->hjava, "handleStateChanged", "()V");
    }
    return result;
}

wisp::Result ToggleSubClassProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    return serveControl(procedure, message);
}

}  // namespace

void Iawt_WServer_toggleCreate(Dawt_WServer_toggleCreate* request) {
    Operation operation(__func__, request);
    const auto container = operation.record<WindowData>(request->hwnd, request->htog, request->hstr);
    if (!container) return;
    const std::string text = tracedText("text", request->hstr);
    trace(request->hrad ? "Radio button" : "Check box");
    const uint32_t style = wisp::kAutoSize | (request->hrad ? wisp::kRadioButton : wisp::kAutoCheckBox);
    const auto toggle = createControl<ToggleData>(
        request->htog, *container,
        {.window = {.windowClass = wisp::kButtonClass, .text = text, .style = style, .order = wisp::ZOrder::kBottom},
         .idType = IDType::kToggle,
         .font = fontFor(*container).get(),
         .procedure = ToggleSubClassProc,
         .containerProcedure = ToggleOwnerSubClassProc,
         .containerSlot = &WindowData::pfnToggle});
    if (!toggle) return;
    toggle->hrad = request->hrad != nullptr;
    wisp::setCheck(toggle->hwnd, request->state == 1);
    // With kAutoSize the button has sized itself to its text. That size is read before the
    // geometry is reset, and then used as the room it needs.
    const wisp::Position fitted = positionOf(toggle->hwnd);
    resetGeometry(toggle->hwnd);
    startWithRoomFor(*toggle, fitted.width, fitted.height);
}

CONTROL_OPERATION(toggleSetState, ToggleData, htog, wisp::setCheck(control.hwnd, request->state != 0))
CONTROL_OPERATION(toggleGetState, ToggleData, htog, request->reply = wisp::isChecked(control.hwnd))
COMMON_CONTROL_OPERATIONS(toggle, ToggleData, htog)

}  // namespace awt
