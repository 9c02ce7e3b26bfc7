// Menu bars.
#include "awt_menu.h"
#include "awt_operation.h"

namespace awt {
namespace {

wisp::Result MenuBarSubClassProc(const wisp::Message& message) {
    Procedure procedure(__func__, message);
    const auto bar = recordOf<MenuBarData>(message.window);
    if (!bar) return procedure.answer(0);
    if (message.code == wisp::msg::kDestroy) {
        procedure.note();
        MenuInternalDestroy(bar->hwnd);
        detachRecord(*bar);
    }
    return procedure.passOn(bar->pfn);
}

}  // namespace

void Iawt_WServer_menuBarCreate(Dawt_WServer_menuBarCreate* request) {
    Operation operation(__func__, request);
    const auto frame = operation.record<FrameData>(request->hfrm, request->hubr);
    if (!frame) return;
    const auto bar = attachRecord<MenuBarData>(request->hubr);
    if (!bar) return;
    trace("Using parent hwnd=%p", printable(frame->hwnd));
    bar->hwnd = check(wisp::createMenuBar(frame->hwnd));
    if (!bar->hwnd) return detachRecord(*bar);
    trace("Created hwnd=%p", printable(bar->hwnd));
    check(wisp::setFontParam(bar->hwnd, frame->defaultFont->fontNameSize));
    setRecord(bar->hwnd, bar.get());
    bar->pfn = check(wisp::subclassWindow(bar->hwnd, MenuBarSubClassProc));
}

void Iawt_WServer_menuBarDispose(Dawt_WServer_menuBarDispose* request) {
    operate<MenuBarData>(__func__, request, request->hubr,
                         [](MenuBarData& bar) { check(wisp::destroyWindow(bar.hwnd)); });
}

}  // namespace awt
