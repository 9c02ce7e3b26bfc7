// Modules, on the host's dynamic loader.
#include "koda/modules.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "host.h"
#include "koda/module_files.h"

namespace koda {
namespace {

struct Module {
    void* host = nullptr;
    std::string file;
    uint32_t loads = 0;
};

class ModuleTable {
  public:
    ModuleHandle add(void* host, std::string file) {
        std::scoped_lock guard(lock_);
        auto module = std::ranges::find(modules_, host, &Module::host);
        if (module == modules_.end()) module = modules_.insert(module, {host, std::move(file)});
        ++module->loads;
        return static_cast<ModuleHandle>(module - modules_.begin() + 1);
    }

    // An empty record for a bad handle.
    Module get(ModuleHandle handle) {
        std::scoped_lock guard(lock_);
        return isLoaded(handle) ? modules_[handle - 1] : Module{};
    }

    Status drop(ModuleHandle handle) {
        std::scoped_lock guard(lock_);
        if (!isLoaded(handle)) return kInvalidHandle;
        --modules_[handle - 1].loads;
        return kOk;
    }

  private:
    bool isLoaded(ModuleHandle handle) const { return handle - 1 < modules_.size() && modules_[handle - 1].loads > 0; }

    std::mutex lock_;
    std::vector<Module> modules_;  // Guarded by lock_. Handle n is element n - 1.
};

}  // namespace

Status loadModule(std::string_view name, ModuleHandle& module, std::span<char> failedModule) {
    void* host = nullptr;
    std::string file;
    if (Status status = openModuleFile(name, host, file, failedModule)) return status;
    module = theOnly<ModuleTable>().add(host, std::move(file));
    return kOk;
}

void* findExport(ModuleHandle module, const char* name) {
    void* host = theOnly<ModuleTable>().get(module).host;
    return host ? findOwnExport(host, name) : nullptr;
}

std::string moduleFileName(ModuleHandle module) { return theOnly<ModuleTable>().get(module).file; }

Status freeModule(ModuleHandle module) { return theOnly<ModuleTable>().drop(module); }

}  // namespace koda
