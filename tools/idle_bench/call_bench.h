// The BBS-call half of idle_bench: the real plebisc as a door for a caller
// on a loopback TCP connection, the sysop's screen on a pty.
#pragma once

namespace idle_bench {

// Starts the door, waits seconds at its main menu, then sends cursor keys;
// prints the start-up time, the idle CPU time and wake-ups per second and
// the key-to-answer times. 0 when every target is met.
int RunCallBench(int seconds);

}  // namespace idle_bench
