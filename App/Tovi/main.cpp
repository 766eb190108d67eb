// Process entry of Pictavo.
#include "Platform/HeapPolicy.h"
#include "Tovi/ToviMain.h"

int main(int argc, char** argv) {
  tovi::HeapPolicy::apply();
  return tovi::ToviMain::main(argc, argv);
}
