// For tests whose process holds a lock that the code under test must wait
// for: the holder lets go only once a waiter is seen.
#pragma once

#include <unistd.h>

#include <string>

#include "platform/file.h"

namespace tests {

// Returns once some process waits for a lock (a "->" line of /proc/locks),
// or after about a second.
inline void AwaitALockWaiter() {
  for (int i = 0; i < 1000; ++i) {
    std::string locks;
    (void)platform::ReadWholeFile("/proc/locks", locks);
    if (locks.find("->") != std::string::npos) return;
    usleep(1000);
  }
}

}  // namespace tests
