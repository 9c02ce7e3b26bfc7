// Push buttons, with a text or with an image for each of their two states.
#include "awt_control.h"
#include "awt_image.h"

namespace awt {
namespace {

constexpr int32_t kImageBorder = 2;

// Finds a button's record by its id. A button enters once its control has been created, and
// `onDestroy` takes it out, so a push that arrives later finds nothing and is dropped.
ControlList& mapAnchor = neverDestroyed<ControlList>();

struct ButtonData : ControlData {
    Ref<ImageData> himgUp;    // null in a text button
    Ref<ImageData> himgDown;  // without one, the button shows `himgUp` while it is pressed

    void onDestroy() override { mapAnchor.remove(*this); }
};

void reportPush(wisp::Command command) {
    // Commands from other sources may carry the same id as a button, so the source is tested
    // before the lookup.
    if (command.source != wisp::CommandSource::kPushButton) return;
    const auto button = mapAnchor.find<ButtonData>(command.id);
    if (!button) return;
    trace(kProcedureGroup, "Button pushed...");
    // The button is both the target and the first argument, and the 0 fills the integer of the
    // signature.
    callBackWith(button->hjava, "selected", "(Lawt/Component;I)V", button->hjava, {0});
}

void paintImageButton(const wisp::ButtonPaint& paint) {
    const auto button = recordOf<ButtonData>(paint.button);
    const auto container = recordOf<WindowData>(wisp::parentOf(paint.button));
    const uint32_t change = paint.state ^ paint.previousState;
    // No change at all is a request to paint the whole button. When something has changed, only
    // the pressed state matters, since nothing else alters the picture.
    if (!button || !container || (change != 0 && !(change & wisp::kHighlighted))) return;

    const wisp::Rect area = wisp::windowRect(paint.button);
    const ImageData& image = paint.state & wisp::kHighlighted && button->himgDown ? *button->himgDown : *button->himgUp;
    // The two images may differ in size, so the container's colour first covers what the other one
    // left around the edges.
    check(wisp::fillRect(paint.space, area, container->rgb));
    // Centres the image: one of 32 by 20 in a button of 36 by 24 starts at 2, 2 and ends at 34,
    // 22. For an image larger than the button the corner is negative, and the overhang is shared
    // between both sides.
    const wisp::Point corner{(area.width() - image.width) / 2, (area.height() - image.height) / 2};
    drawImage(paint.space, image, {corner.x, corner.y, corner.x + image.width, corner.y + image.height});
}

// Stands in the container's window procedure, because pushes and paint requests reach the
// container and not the button. Both are still passed on afterwards.
wisp::Result ButtonOwnerSubClassProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    if (message.code == wisp::msg::kCommand) {
        procedure.note();
        reportPush(message.mp1.as<wisp::Command>());
    } else if (isNotice(procedure, message, IDType::kButton, wisp::Notice::kPaintButton)) {
        paintImageButton(*message.mp2.as<const wisp::ButtonPaint*>());
    }
    return passToContainer(procedure, message, &WindowData::pfnButton);
}

wisp::Result ButtonSubClassProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    return serveControl(procedure, message);
}

wisp::Size naturalSize(const ButtonData& button) {
    // The sum is made in 64 bits, so the border cannot overflow it before `saturate` brings it
    // back into range. A width of 32 becomes 36.
    const auto withBorder = [](int64_t extent) { return saturate(extent + 2 * kImageBorder); };
    if (button.himgUp) return {withBorder(button.himgUp->width), withBorder(button.himgUp->height)};
    // A text button is created with `kAutoSize`, so its size is read back from the window.
    const wisp::Position fitted = positionOf(button.hwnd);
    return {fitted.width, fitted.height};
}

}  // namespace

void Iawt_WServer_buttonCreate(Dawt_WServer_buttonCreate* request) {
    Operation operation(__func__, request);
    const auto up = recordOf<ImageData>(request->himgUp);
    const auto container = operation.record<WindowData>(request->hwnd, request->hbut, request->hstr || up);
    if (!container) return;
    const std::string text = tracedText("text", request->hstr);
    trace(up ? "Image button" : "Text button");
    const uint32_t style = up ? wisp::kUserButton : wisp::kAutoSize;
    const auto button =
        createControl<ButtonData>(request->hbut, *container,
                                  {.window = {.windowClass = wisp::kButtonClass, .text = text, .style = style},
                                   .idType = IDType::kButton,
                                   .font = fontFor(*container).get(),
                                   .procedure = ButtonSubClassProc,
                                   .containerProcedure = ButtonOwnerSubClassProc,
                                   .containerSlot = &WindowData::pfnButton});
    if (!button) return;
    button->himgUp = up;
    button->himgDown = recordOf<ImageData>(request->himgDown);
    mapAnchor.add(*button);
    // This must follow the setting of `himgUp`, which decides how the size is found, and precede
    // `resetGeometry`, since a text button's size comes from its window's present position.
    const wisp::Size size = naturalSize(*button);
    resetGeometry(button->hwnd);
    button->startAt(size.width, size.height);
}

COMMON_CONTROL_OPERATIONS(button, ButtonData, hbut)

}  // namespace awt
