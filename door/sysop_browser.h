// The sysop's maintenance mode ("/WORK"): browse the questions one record at
// a time, edit and switch their fields, view results, mark old questions and
// pack the question file. Runs on the local screen and keyboard only.
#pragma once

namespace door {

// Runs the browser on the open data files; ends the program (exit code 0).
[[noreturn]] void RunSysopBrowser();

}  // namespace door
