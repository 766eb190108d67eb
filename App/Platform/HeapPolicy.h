#pragma once

namespace tovi::HeapPolicy {

// Sets how the allocator keeps freed memory and gives it back to the system, once, at the
// start of the process (the application's and every benchmark's).
void apply();

}  // namespace tovi::HeapPolicy
