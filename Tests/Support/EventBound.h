#pragma once

namespace tovi::test {

// How long a test waits for something that comes at once on a quiet machine: a sanitized
// child starting, a window showing, a file written, an X server accepting connections.
// Generous, because CI may be a loaded 2-core machine; a wait whose event comes ends then.
constexpr int eventBound = 120000;

}  // namespace tovi::test
