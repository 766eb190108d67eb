// Process entry of Pictavo.
#include "Tovi/ToviMain.h"

#include <malloc.h>

int main(int argc, char** argv) {
  // Blocks of a megabyte and more (pictures, encodings, their bands) go back to the system
  // when freed: by default glibc raises this threshold after the first such block is freed
  // and keeps the later ones in its heaps, one per encoding thread.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  return tovi::ToviMain::main(argc, argv);
}
