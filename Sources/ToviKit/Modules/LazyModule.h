#pragma once

// Code that needs a large library (Tesseract, ZXing, libheif, libphonenumber, cairo, Qt
// Multimedia, FFmpeg, libpulse) lives in a module of its own, loaded the first time it is
// used: a program that never reads text, writes HEIC or records never maps those libraries
// and the dozens they pull in.
namespace tovi::LazyModule {

// The table of functions module `name` exports as "pictavoModule"; the module is loaded once
// and stays. One that cannot be loaded ends the program, as a missing library would at start.
const void* table(const char* name);

// The same, but null when the module cannot be loaded: for a part the program can do
// without (it says so where that part would show).
const void* tableIfLoadable(const char* name);

// Whether module `name` has been loaded.
bool isLoaded(const char* name);

template <typename Api>
const Api& api(const char* name) {
  return *static_cast<const Api*>(table(name));
}

template <typename Api>
const Api* apiIfLoadable(const char* name) {
  return static_cast<const Api*>(tableIfLoadable(name));
}

}  // namespace tovi::LazyModule
