#include "ToviKit/Modules/LazyModule.h"

#include <QtGlobal>

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace tovi::LazyModule {

namespace {

std::mutex mutex;
// By name; null until loaded.
std::map<std::string, const void*, std::less<>> tables;

}  // namespace

namespace {

// The modules' folder, found from the running program and never from where it was built:
// an installed program has its modules in ../lib/pictavo, and the build tree keeps its
// programs and modules in the same places relative to each other.
const std::filesystem::path& moduleFolder() {
  static const std::filesystem::path folder = [] {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (program.parent_path() / PICTAVO_MODULES_FROM_PROGRAM).lexically_normal();
  }();
  return folder;
}

std::string modulePath(const char* name) {
  return (moduleFolder() / (std::string("libpictavo-") + name + ".so")).string();
}

// Null, with dlerror() telling why, when the module cannot be loaded.
const void* load(const char* name) {
  const std::lock_guard lock(mutex);
  const void*& table = tables[name];
  if (table) return table;
  void* module = dlopen(modulePath(name).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module) table = dlsym(module, "pictavoModule");
  return table;
}

}  // namespace

const void* table(const char* name) {
  const void* table = load(name);
  if (!table) qFatal("Cannot load %s: %s", modulePath(name).c_str(), dlerror());
  return table;
}

const void* tableIfLoadable(const char* name) { return load(name); }

bool isLoaded(const char* name) {
  const std::lock_guard lock(mutex);
  const auto found = tables.find(std::string_view(name));
  return found != tables.end() && found->second;
}

}  // namespace tovi::LazyModule
