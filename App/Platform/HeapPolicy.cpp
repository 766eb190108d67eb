#include "Platform/HeapPolicy.h"

#include <malloc.h>

namespace tovi::HeapPolicy {

void apply() {
  // Blocks of a megabyte and more (pictures, encodings, their bands) go back to the system
  // when freed: by default glibc raises this threshold after the first such block is freed
  // and keeps the later ones in its heaps, one per encoding thread.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  // Free memory at the top of a heap goes back above this size. The default, 128 KB, made
  // the editor fault in again, on every pointer event, the megabyte of the document copy it
  // had just freed: 25 times the cost of the copy itself.
  mallopt(M_TRIM_THRESHOLD, 4 << 20);
}

}  // namespace tovi::HeapPolicy
