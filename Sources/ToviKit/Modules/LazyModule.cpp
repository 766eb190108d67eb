#include "ToviKit/Modules/LazyModule.h"

#include <QtGlobal>

#include <dlfcn.h>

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

std::string modulePath(const char* name) {
  return std::string(PICTAVO_MODULE_DIR "/libpictavo-") + name + ".so";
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
