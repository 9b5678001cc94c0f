// The BBS files the kit reads one value from, for the text fields:
// MSGINFO.BBS's counters and USERS.BBS's record count in the message base
// directory, and a group's name from FGROUPS.RA or MGROUPS.RA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kit {

// A word of MSGINFO.BBS (one record of three words, at offset 0, 2 or 4);
// 0 without the file.
uint16_t MessageInfoCount(size_t offset);

// The number of whole 1016-byte records of USERS.BBS; 0 without the file.
uint64_t UserRecordCount();

// A group's name from fileName (FGROUPS.RA or MGROUPS.RA), in the node's
// directory first, then in the system directory; empty for group 0 and on
// any failure.
std::string GroupName(const char* fileName, uint16_t group);

}  // namespace kit
