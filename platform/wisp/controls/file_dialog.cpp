// The open-file dialog: the folders and files of one directory, and a field for a name, a path or a pattern.
#include <fnmatch.h>
#include <strings.h>

#include <algorithm>

#include "controls/dialog.h"
#include "koda/files.h"
#include "koda/paths.h"

namespace wisp {
namespace {

// Lets the user walk through directories and pick one file. browse fills both lists from
// directory_ and pattern_, and follow decides whether a text means a directory, a pattern or a
// file. accept passes follow the name field or, if that is empty, the selected folder, and the
// dialog ends only when a file has been named. The path is kept in choice_, which runFileDialog
// copies to the request on success.
constexpr int32_t kWidth = 480;
constexpr int32_t kFoldersWidth = 180;
constexpr int32_t kRows = 11;
constexpr std::string_view kParent = "..";
constexpr std::string_view kRoot = "C:\\";

// The values run from 10 to 12, clear of the button ids 1 and 2 that share the same client window.
enum : uint16_t { kNameId = 10, kFoldersId, kFilesId };

bool isDirectory(const std::string& path) {
    struct stat status;
    return koda::statFile(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// A separator in front or a colon in second place is enough, so "C:name" counts as absolute and is
// not appended to the current directory.
bool isAbsolute(std::string_view path) { return path.find_first_of(koda::kSeparators) == 0 || path.find(':') == 1; }
bool isPattern(std::string_view name) { return name.find_first_of("*?") != name.npos; }

std::string withSeparator(std::string_view directory) {
    return std::string(directory) + (directory.ends_with('\\') ? "" : "\\");
}

void fillList(Window list, std::vector<std::string> names) {
    std::ranges::sort(names, [](const auto& a, const auto& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    for (const std::string& name : names) insertListItem(list, kAtEnd, name);
}

std::string selectedText(Window list) { return listItemText(list, nextSelectedItem(list)).value_or(""); }

class FileChooser : public Dialog {
  public:
    explicit FileChooser(const FileDialog& request)
        : Dialog(request.owner, request.title.empty() ? "Open" : request.title) {
        addControls();
        // The controls must exist by now, since browse fills them. It also sets directory_, which
        // follow needs for a relative file name.
        browse(koda::currentDirectory().value_or(std::string(kRoot)));
        if (request.fileName.empty()) return;
        // A name that leads nowhere is still shown, so the user can correct it.
        if (follow(request.fileName) == Outcome::kNowhere) showName(request.fileName);
    }

    DialogResult run() { return Dialog::run(name_); }
    const std::string& choice() const { return choice_; }

  private:
    enum class Outcome { kBrowsed, kNamed, kNowhere };

    void addControls() {
        using theme::kDialogGap, theme::kDialogMargin, theme::kFieldMargin;
        int32_t line = font().height + kFieldMargin;
        int32_t fieldHeight = font().height + 2 * kFieldMargin;
        // The 13 lines are the location, the heading above the lists and their 11 rows. The rest
        // are the two gaps, the name field, and the button row with its margin.
        Box room = place(kWidth, line * (kRows + 2) + 2 * kDialogGap + fieldHeight + kDialogMargin + buttonHeight());
        Box buttons = cutButtonRow(room, 2);
        location_ = add(kStaticClass, room.cutTop(line), "");
        room.cutTop(kDialogGap);

        Box nameRow = room.cutBottom(fieldHeight);
        room.cutBottom(kDialogGap);
        constexpr std::string_view kPrompt = "File name:";
        add(kStaticClass, nameRow.cutLeft(font().width(kPrompt) + kDialogGap), kPrompt);
        EntryFieldData limit{kMaxFileName};
        // The entry field grows by its margin on every side when it is created, so it is given a
        // box smaller by that much. The limit is a local variable and is read during the creation.
        name_ = add(kEntryFieldClass, nameRow.inset(kFieldMargin, kFieldMargin), "", kMargin, kNameId, &limit);

        folders_ = addList(room.cutLeft(kFoldersWidth), line, "Folders", kFoldersId);
        room.cutLeft(kDialogGap);
        files_ = addList(room, line, "Files", kFilesId);
        addButton(buttons, "Open", kOkId);
        addButton(buttons, "Cancel", kCancelId);
    }

    Window addList(Box box, int32_t line, std::string_view heading, uint16_t id) {
        add(kStaticClass, box.cutTop(line), heading);
        Window list = add(kListBoxClass, box, heading, 0, id);
        setListItemHeight(list, line);
        return list;
    }

    void browse(std::string_view directory) {
        directory_ = withSeparator(directory);
        std::vector<std::string> folders;
        std::vector<std::string> files;
        koda::DirectorySearch search(directory_);
        while (std::optional<koda::DirectorySearch::Entry> entry = search.next()) {
            if (entry->isDirectory) {
                // This drops "." and ".." along with other names that start with a dot; the way up
                // is added separately below.
                if (!entry->name.starts_with('.')) folders.push_back(entry->name);
            } else if (fnmatch(pattern_.c_str(), entry->name.c_str(), FNM_PERIOD | FNM_CASEFOLD) == 0) {
                files.push_back(entry->name);
            }
        }
        deleteAllListItems(folders_);
        deleteAllListItems(files_);
        // The parent goes in before the sorted names and so stays on top. The root has none.
        if (directory_ != kRoot) insertListItem(folders_, kAtEnd, kParent);
        fillList(folders_, std::move(folders));
        fillList(files_, std::move(files));
        showLocation();
    }

    // The end of a long path says more than its start.
    void showLocation() {
        constexpr std::string_view kEllipsis = "...";
        std::string location = directory_ + (pattern_ == "*" ? "" : pattern_);
        std::string_view tail = location;
        while (font().width(tail) > kWidth - font().width(kEllipsis)) tail.remove_prefix(1);
        // The dots appear only if something was cut off; the loop has kept their width free.
        setWindowText(location_, std::string(tail.size() < location.size() ? kEllipsis : "").append(tail));
    }

    void showName(std::string_view name) {
        setEditText(name_, name);
        // The whole name is selected, so the next typed character replaces it.
        setTextSelection(name_, {0, editTextLength(name_)});
    }

    // Goes where a text leads: into a directory, to the files that match a pattern, or to the name of one file, which
    // need not exist yet. A NUL leads nowhere: the host would end the name there, at another file.
    Outcome follow(const std::string& text) {
        if (text.find('\0') != text.npos) return Outcome::kNowhere;
        std::optional<std::string> path = koda::fullPath(isAbsolute(text) ? text : directory_ + text);
        if (!path) return Outcome::kNowhere;
        if (isDirectory(*path)) {
            // The pattern stays in force, so the new directory is filtered like the last one.
            browse(*path);
            showName("");
            return Outcome::kBrowsed;
        }
        std::string parent = withSeparator(koda::directoryOf(*path));
        std::string name(koda::fileNameOf(*path));
        // The file itself may be missing, but its directory must exist, and the full path must fit
        // into kMaxFileName.
        if (!isDirectory(parent) || path->size() > kMaxFileName) return Outcome::kNowhere;
        struct stat status;
        // A file that really has "*" or "?" in its name is taken as that file; only when none
        // exists does the name act as a pattern.
        bool filters = isPattern(name) && koda::statFile(*path, &status) != 0;
        // The pattern is set before browse, which filters the files with it.
        if (filters) pattern_ = name;
        browse(parent);
        showName(name);
        if (filters) return Outcome::kBrowsed;
        choice_ = *path;
        return Outcome::kNamed;
    }

    void accept() override {
        std::string text = editText(name_).value_or("");
        // Selecting a folder empties the name field, so accepting then opens that folder; ".."
        // goes up the same way.
        if (text.empty()) text = selectedText(folders_);
        Outcome outcome = text.empty() ? Outcome::kNowhere : follow(text);
        // After kBrowsed neither line applies: the dialog stays open and shows the new contents.
        if (outcome == Outcome::kNamed) end(DialogResult::kOk);
        if (outcome == Outcome::kNowhere) soundAlarm(Alarm::kError);
    }

    void notified(Notification notification) override {
        if (notification.id == kFoldersId) {
            showName("");
            // The file loses its selection, so the lists do not show a file and a folder chosen at
            // once.
            selectListItem(files_, nextSelectedItem(files_), false);
        } else if (notification.id == kFilesId) {
            showName(selectedText(files_));
        }
        // This comes last, so accept already sees the name field as the selection has just left
        // it.
        if (notification.notice == Notice::kEntered) accept();
    }

    Window location_, name_, folders_, files_;
    std::string directory_;  // fully qualified, with a separator at its end
    std::string pattern_ = "*";
    std::string choice_;
};

}  // namespace

DialogResult runFileDialog(FileDialog& dialog) {
    FileChooser chooser(dialog);
    DialogResult result = chooser.run();
    // After any other result the request keeps the file name it came with.
    if (result == DialogResult::kOk) dialog.fileName = chooser.choice();
    return result;
}

}  // namespace wisp
