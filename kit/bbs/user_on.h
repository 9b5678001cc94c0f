// USERON.BBS, the BBS's file of callers on line: the caller's node comes
// from it, and the caller's record is rewritten around external programs.
#pragma once

#include <string>

#include "kit/bbs/user_on_record.h"

namespace kit {

// SystemDir + "USERON.BBS".
std::string UserOnPath();

// Finds the last record carrying the caller's name exactly and takes the
// node number, record number and record from it. Nothing changes when the
// file is missing or has no such record.
void FindUserOnRecord();

// Name, handle and city of the caller's record from the drop file, written
// back at the record found; skipped silently when the file cannot be opened
// or no record was found.
void WriteUserOnRecord();

}  // namespace kit
