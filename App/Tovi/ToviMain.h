#pragma once

namespace tovi {

// The process entry: makes the application object and its launch sequence, runs the launch
// from inside the event loop (so a mode can end the process as it finishes), and
// runs the loop. Returns 0 however the loop ends; 0 at once after printing the help or
// the version; 1 at once when the X server it would draw on does not answer; 2 at once
// for an option it does not know.
struct ToviMain {
  static int main(int argc, char** argv);
};

}  // namespace tovi
