// File dialogs. The peer has no window of its own: each choice runs Wisp's standard dialog.
#include "awt_frame.h"
#include "awt_misc.h"
#include "awt_operation.h"
#include "wisp/controls.h"

namespace awt {
namespace {

struct FileDialogData : Record {
    std::string title;  // empty for Wisp's own
    wisp::Window hwndFrame{};
};

}  // namespace

void Iawt_WServer_fileDialogCreate(Dawt_WServer_fileDialogCreate* request) {
    Operation operation(__func__, request);
    const auto frame = operation.record<FrameData>(request->hfrm, request->hdlg, request->hstr);
    if (!frame) return;
    replaceRecord<FileDialogData>(request->hdlg, [&](FileDialogData& dialog) {
        dialog.hwndFrame = frame->hwnd;
        dialog.title = narrow(request->hstr);
        if (!dialog.title.empty()) trace("title=%s", dialog.title.c_str());
    });
}

void Iawt_WServer_fileDialogChooseFile(Dawt_WServer_fileDialogChooseFile* request) {
    operate<FileDialogData>(__func__, request, request->hdlg, [&](FileDialogData& dialog) {
        const std::string initial = narrow(request->hstr);
        trace("string=%s", initial.c_str());
        wisp::FileDialog standard{dialog.hwndFrame, dialog.title, initial.substr(0, wisp::kMaxFileName)};
        const wisp::DialogResult result = wisp::runFileDialog(standard);
        check(result != wisp::DialogResult::kFailed);
        if (result != wisp::DialogResult::kOk) return trace("Dialog cancelled");
        trace("File selected=%s", standard.fileName.c_str());
        request->reply = widen(standard.fileName);
    });
}

void Iawt_WServer_fileDialogDispose(Dawt_WServer_fileDialogDispose* request) {
    operate<FileDialogData>(__func__, request, request->hdlg,
                            [&](FileDialogData& dialog) { detachRecord(dialog, request->hdlg); });
}

}  // namespace awt
