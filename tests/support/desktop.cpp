// A desktop of a test's own.
#include "support/desktop.h"

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

namespace test {
namespace {

// No mouse bindings on a window's interior: for them the window manager holds up every click, and keys that are typed
// after it overtake it. A double click on the title bar maximises the window, or restores it.
constexpr const char* kWindowManagerSettings = R"(<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
  <mouse><context name="Titlebar">
    <mousebind button="Left" action="DoubleClick"><action name="ToggleMaximize"/></mousebind>
  </context></mouse>
</openbox_config>)";

Strings environmentOf(Child& server, const ScratchDir& home) {
    home.write("openbox/rc.xml", kWindowManagerSettings);
    const auto number = server.readLine();
    if (!number) throw std::runtime_error("Xvfb did not start: " + server.err());
    return {"DISPLAY=:" + *number,
            "WAYLAND_DISPLAY",
            "WISP_DISPLAY",
            "XMODIFIERS",
            "XDG_CONFIG_HOME=" + home.path(),
            "XDG_CACHE_HOME=" + home.path()};
}

constexpr int kSearches = 5;

}  // namespace

VirtualDesktop::VirtualDesktop()
    : server_({{"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}}),
      environment_(environmentOf(server_, home_)),
      windowManager_({{"openbox", "--sm-disable", "--startup", "echo managing"}, environment_}) {
    if (!windowManager_.waitForOutput("managing"))
        throw std::runtime_error("openbox did not start: " + windowManager_.err());
}

// Killed outright, the server would leave its socket behind.
VirtualDesktop::~VirtualDesktop() {
    server_.signal(SIGTERM);
    server_.wait();
}

// A search gives up when a window that it has listed is destroyed before it looks at it, as the window manager's frames
// are when it lets a window go.
std::string VirtualDesktop::user(const Strings& arguments) const {
    Command command{{"xdotool"}, environment_};
    command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
    const auto vanished = [&](const Result& result) {
        return arguments.front() == "search" && result.status != 0 && result.err.find("BadWindow") != std::string::npos;
    };
    Result result = run(command);
    for (int search = 1; search < kSearches && vanished(result); ++search) result = run(command);
    if (result.status != 0) throw std::runtime_error("xdotool " + arguments.front() + " failed: " + result.err);
    if (result.out.ends_with('\n')) result.out.pop_back();
    return result.out;
}

std::string VirtualDesktop::find(const std::string& title) const {
    return user({"search", "--sync", "--onlyvisible", "--limit", "1", "--name", '^' + title + '$'});
}

std::string VirtualDesktop::activate(const std::string& title) const {
    const std::string id = find(title);
    user({"windowactivate", "--sync", id});
    return id;
}

std::string VirtualDesktop::property(const std::string& window, const std::string& name, bool asBytes) const {
    Command command{{"xprop", "-id", window}, environment_};
    if (asBytes) command.arguments.insert(command.arguments.end(), {"-f", name, "8x", " = $0+\n"});
    command.arguments.push_back(name);
    std::string out = run(command).out;
    while (out.ends_with('\n')) out.pop_back();
    return out;
}

bool VirtualDesktop::eventually(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace test
