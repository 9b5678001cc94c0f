// The caller's language: its LANGUAGE.RA record and its .RAL file, open
// for the numbered texts of language.h while the kit runs.
#pragma once

namespace kit {

// Picks the caller's language (falling back to language 1, then to
// ENGLISH.RAL, then to the built-in texts), and keeps its .RAL file open.
void SelectLanguage();

void CloseLanguage();

}  // namespace kit
