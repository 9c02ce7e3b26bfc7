// The operations of message dialogs, their modal loop and their window procedure.
#include "awt_messagedialog.h"

#include "awt_callback.h"
#include "awt_frame.h"
#include "awt_geometry.h"
#include "awt_misc.h"
#include "awt_operation.h"
#include "wisp/controls.h"

namespace awt {
namespace {

namespace msg = wisp::msg;

constexpr std::string_view kClientClass = "awtMDClass";

// To the client: int32_t the button, uint32_t the number of the modal show that was waiting, 0 for none.
constexpr uint32_t kEndOfDialog = msg::kFirstUserMessage + 10;

enum DialogType : int32_t { kErrorDialog = 1, kQuestionDialog = 2 };
enum Answer : int32_t { kNoAnswer = -1, kOk = 1, kCancel = 2, kHelp = 3 };

struct Choice {
    const char* label;
    const char* field;  // for the trace
    const char* method;
};

const Choice& choiceOf(int32_t button) {
    static constexpr Choice kChoices[] = {
        {"OK", "hwndOk", "okCallback"}, {"Cancel", "hwndCan", "cancelCallback"}, {"Help", "hwndHelp", "helpCallback"}};
    return kChoices[button - kOk];
}

// The dialog has none of its own, and inherits that of the frame that owns it.
wisp::Color backgroundOf(const MsgDialogData& dialog) {
    return wisp::backgroundParam(dialog.hwnd).value_or(wisp::kDefaultBackground);
}

// ---- The procedure

// The message goes first, so that it is ahead of whatever the callback requests, such as the dialog's disposal.
void choose(const MsgDialogData& dialog, int32_t button) {
    const uint32_t show = dialog.show ? dialog.show->number : 0;
    check(wisp::postMessage(dialog.hwndClient, kEndOfDialog, wisp::Param::of(button), wisp::Param::of(show)));
    callBackWith(dialog.hjava, choiceOf(button).method, "(Lawt/Dialog;)V", dialog.hjava);
}

void onCommand(const MsgDialogData& dialog, wisp::Command command) {
    if (command.source == wisp::CommandSource::kPushButton && command.id >= kOk && command.id <= kHelp) {
        choose(dialog, command.id);
    }
}

void onEndOfDialog(const MsgDialogData& dialog, const wisp::Message& message) {
    ModalShow* show = dialog.show;
    if (show && show->number == message.mp2.as<uint32_t>() && !show->answer) show->answer = message.mp1.as<int32_t>();
}

// Nothing for a message that is left to the default procedure.
std::optional<bool> handle(const MsgDialogData& dialog, const wisp::Message& message) {
    switch (message.code) {
        case msg::kDestroy: detachRecord(dialog); return false;
        case msg::kClose: choose(dialog, kCancel); return true;
        case msg::kCommand: onCommand(dialog, message.mp1.as<wisp::Command>()); return false;
        case msg::kEraseBackground: return true;
        case msg::kPaint: paintBackground(dialog.hwndClient, backgroundOf(dialog)); return false;
        case kEndOfDialog: onEndOfDialog(dialog, message); return false;
        default: return std::nullopt;
    }
}

// It touches no Java field, and so does not take the server's monitor.
wisp::Result MsgDialogWindowProc(const wisp::Message& message) {
    TraceScope scope = traceProcedure(__func__, message);
    const auto dialog = recordOf<MsgDialogData>(message.window);
    if (const std::optional<bool> answer = dialog ? handle(*dialog, message) : std::nullopt) {
        scope.setReason(*answer ? ExitReason::kNormal : ExitReason::kAnsweredFalse);
        scope.setResult("rc=%s", *answer ? "TRUE" : "FALSE");
        return *answer;
    }
    trace(kProcedureGroup, "other...");
    scope.setReason(ExitReason::kDefaultProcedure);
    scope.setResult("defaultWindowProc");
    return wisp::defaultWindowProc(message);
}

// ---- Creation

wisp::Frame createDialogFrame(wisp::Window owner, const std::string& title) {
    constexpr uint32_t kStyle = wisp::kTitleBar | wisp::kDialog;
    check(wisp::registerClass(kClientClass, MsgDialogWindowProc));
    trace("Using flstyle=%x", kStyle);
    const wisp::Frame windows =
        wisp::createFrame({.style = kStyle, .title = title, .clientClass = kClientClass, .owner = owner});
    trace("Created hwnd=%p,client=%p", printable(windows.frame), printable(windows.client));
    return windows;
}

wisp::Window createPart(const MsgDialogData& dialog, wisp::WindowPlan plan, Where where = Where::current()) {
    plan.parent = plan.owner = dialog.hwndClient;
    plan.visible = true;
    return check(wisp::createWindow(plan), where);
}

wisp::Window createIcon(const MsgDialogData& dialog) {
    const std::string_view name = dialog.type == kErrorDialog      ? wisp::kErrorIcon
                                  : dialog.type == kQuestionDialog ? wisp::kQuestionIcon
                                                                   : wisp::kInformationIcon;
    const auto icon = createPart(dialog, {.windowClass = wisp::kStaticClass, .text = name, .style = wisp::kStaticIcon});
    trace("hwndIcon=%p", printable(icon));
    return icon;
}

wisp::Window createButton(const MsgDialogData& dialog, Answer id, const Hjava_lang_String* hstr, const FontData& font) {
    if (dialog.buttons < id) return {};
    const Choice& choice = choiceOf(id);
    const std::string label = narrow(hstr);
    if (!label.empty()) trace("%s str=%s", choice.label, label.c_str());
    const auto button = createPart(dialog, {.windowClass = wisp::kButtonClass,
                                            .text = label.empty() ? std::string_view(choice.label) : label,
                                            .style = wisp::kPushButton | wisp::kAutoSize,
                                            .id = static_cast<uint16_t>(id)});
    trace("%s=%p", choice.field, printable(button));
    check(wisp::setFontParam(button, font.fontNameSize));
    return button;
}

wisp::Window createMessage(const MsgDialogData& dialog, const FontData& font) {
    const auto message =
        createPart(dialog, {.windowClass = wisp::kStaticClass, .text = dialog.msg, .style = wisp::kStaticWordBreak});
    trace("hwndMsg=%p", printable(message));
    check(wisp::setBackgroundParam(message, backgroundOf(dialog)));
    check(wisp::setForegroundParam(message, contrastTo(backgroundOf(dialog))));
    check(wisp::setFontParam(message, font.fontNameSize));
    return message;
}

// ---- Showing

// Other requests are served meanwhile. One of them may show a dialog in its turn, or dispose of this one.
void dispatchUntilAnswered(const MsgDialogData& dialog, const ModalShow& show) {
    while (!show.answer && wisp::isWindow(dialog.hwnd)) {
        wisp::Message message;
        if (!wisp::getMessage(message)) {
            trace("Modal loop told to quit");
            check(wisp::postMessage(wisp::currentQueue(), msg::kQuit, message.mp1, message.mp2));
            return;
        }
        wisp::dispatchMessage(message);
    }
}

int32_t runModally(MsgDialogData& dialog) {
    static thread_local uint32_t lastShow = 0;
    trace("Entering modal dispatch loop...");
    ModalShow show{.number = ++lastShow};
    ModalShow* const outerShow = std::exchange(dialog.show, &show);
    const wisp::Window outerModal = wisp::systemModalWindow();
    check(wisp::setSystemModalWindow(dialog.hwnd));
    dispatchUntilAnswered(dialog, show);
    check(wisp::setSystemModalWindow(wisp::isWindow(outerModal) ? outerModal : wisp::Window()));
    dialog.show = outerShow;
    return show.answer.value_or(kNoAnswer);
}

}  // namespace

void Iawt_WServer_messageDialogCreate(Dawt_WServer_messageDialogCreate* request) {
    Operation operation(__func__, request);
    const auto frame = operation.record<FrameData>(request->hfrm, request->hmsg);
    if (!frame) return;
    trace("Using parent hwnd=%p", printable(frame->hwnd));
    const auto dialog = attachRecord<MsgDialogData>(request->hmsg);
    if (!dialog) return;
    const std::string title = narrow(request->hstrTitle);
    dialog->msg = narrow(request->hstrMsg);
    trace("title=%s", title.c_str());
    trace("msg=%s", dialog->msg.c_str());
    const wisp::Frame windows = createDialogFrame(frame->hwnd, title);
    if (!check(windows.frame)) return detachRecord(*dialog);

    dialog->hwnd = windows.frame;
    dialog->hwndClient = windows.client;
    dialog->type = request->type;
    dialog->buttons = request->nBut;
    dialog->modal = request->modal == 1;
    const FontData& font = *frame->defaultFont;
    dialog->hwndIcon = createIcon(*dialog);
    dialog->hwndOk = createButton(*dialog, kOk, request->hstrOk, font);
    dialog->hwndCan = createButton(*dialog, kCancel, request->hstrCan, font);
    dialog->hwndHelp = createButton(*dialog, kHelp, request->hstrHelp, font);
    dialog->hwndMsg = createMessage(*dialog, font);
    setRecord(dialog->hwnd, dialog.get());
    setRecord(dialog->hwndClient, dialog.get());
}

void Iawt_WServer_mesageDialogShow(Dawt_WServer_mesageDialogShow* request) {
    operate<MsgDialogData>(__func__, request, request->hmsg, [&](MsgDialogData& dialog) {
        PositionChildren(dialog.hwnd);
        check(wisp::showWindow(dialog.hwnd, true));
        check(wisp::setActiveWindow(dialog.hwnd));
        wisp::focusNextControl(dialog.hwndClient);
        check(wisp::soundAlarm(dialog.type == kErrorDialog ? wisp::Alarm::kError : wisp::Alarm::kNote));
        request->reply = dialog.modal ? runModally(dialog) : kNoAnswer;
    });
}

void Iawt_WServer_mesageDialogHide(Dawt_WServer_mesageDialogHide* request) {
    operate<MsgDialogData>(__func__, request, request->hmsg,
                           [](MsgDialogData& dialog) { check(wisp::showWindow(dialog.hwnd, false)); });
}

void Iawt_WServer_messageDialogSetMessage(Dawt_WServer_messageDialogSetMessage* request) {
    Operation operation(__func__, request);
    const auto dialog = operation.record<MsgDialogData>(request->hmsg, request->hstr);
    if (!dialog) return;
    dialog->msg = narrow(request->hstr);
    trace("new msg=%s", dialog->msg.c_str());
    if (isShown(dialog->hwnd)) PositionChildren(dialog->hwnd);
}

void Iawt_WServer_messageDialogDispose(Dawt_WServer_messageDialogDispose* request) {
    operate<MsgDialogData>(__func__, request, request->hmsg,
                           [](MsgDialogData& dialog) { check(wisp::destroyWindow(dialog.hwnd)); });
}

}  // namespace awt
