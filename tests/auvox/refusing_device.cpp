// Stands between auvox and Sonix, and fails the calls that the environment names:
//   REFUSE_OPEN    the error of each open in turn, such as "5032 0"
//   REFUSE_VALUES  values that no setting takes, such as "11025 16"
//   REFUSE_PLAY, REFUSE_CLOSE   an error
#include <dlfcn.h>

#include <cstdlib>
#include <sstream>

#include "sonix/sonix.h"

namespace sonix {
namespace {

// Sonix's own function of the same name.
template <class Function>
Function* original(Function* replacement) {
    Dl_info information;
    dladdr(reinterpret_cast<void*>(replacement), &information);
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, information.dli_sname));
}

std::istringstream numbersIn(const char* variable) {
    const char* value = std::getenv(variable);
    return std::istringstream(value ? value : "");
}

Error nextError(std::istream&& numbers) {
    uint32_t error = kOk;
    numbers >> error;
    return Error(error);
}

}  // namespace

Error open(std::string_view type, std::span<const PlayListEntry> playList, DeviceId& device) {
    static std::istringstream errors = numbersIn("REFUSE_OPEN");
    const Error error = nextError(std::move(errors));
    return error ? error : original(open)(type, playList, device);
}

Error set(DeviceId device, Setting setting, int value) {
    std::istringstream values = numbersIn("REFUSE_VALUES");
    for (int refused; values >> refused;) {
        if (value == refused) return kOutOfRange;
    }
    return original(set)(device, setting, value);
}

Error play(DeviceId device) {
    const Error error = nextError(numbersIn("REFUSE_PLAY"));
    return error ? error : original(play)(device);
}

Error close(DeviceId device) {
    original(close)(device);
    return nextError(numbersIn("REFUSE_CLOSE"));
}

}  // namespace sonix
