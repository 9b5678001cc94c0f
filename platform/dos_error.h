// DOS error numbers. Every failure of the file layer carries one, because the
// run-time error trap reports them to the BBS as exit codes and log lines.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr uint16_t kNoError = 0;
inline constexpr uint16_t kFileNotFound = 2;
inline constexpr uint16_t kPathNotFound = 3;
inline constexpr uint16_t kTooManyOpenFiles = 4;
inline constexpr uint16_t kAccessDenied = 5;
inline constexpr uint16_t kInvalidHandle = 6;
inline constexpr uint16_t kInvalidAccessCode = 12;
inline constexpr uint16_t kNotSameDevice = 17;
inline constexpr uint16_t kDiskReadError = 100;  // also: read past the end of a file
inline constexpr uint16_t kDiskWriteError = 101;
inline constexpr uint16_t kFileNotAssigned = 102;
inline constexpr uint16_t kFileNotOpen = 103;
inline constexpr uint16_t kFileNotOpenForInput = 104;
inline constexpr uint16_t kFileNotOpenForOutput = 105;
inline constexpr uint16_t kRangeError = 201;
inline constexpr uint16_t kInvalidPointer = 204;
inline constexpr uint16_t kObjectNotInitialised = 210;
inline constexpr uint16_t kScreenRowOutOfRange = 255;

// The DOS error number closest to a failed system call's errno.
uint16_t DosErrorFromErrno(int err);

}  // namespace platform
