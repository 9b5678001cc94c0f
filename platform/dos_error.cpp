// Maps Linux errno values onto the DOS error numbers the rest of the system
// reports.
#include "platform/dos_error.h"

#include <cerrno>

namespace platform {

uint16_t DosErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return kNoError;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EBADF:
      return kInvalidHandle;
    case EXDEV:
      return kNotSameDevice;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
    case EIO:
      return kDiskWriteError;
    case EINVAL:
      return kInvalidAccessCode;
    default:  // EACCES, EPERM, EISDIR, EROFS, EBUSY, EAGAIN (lock held) ...
      return kAccessDenied;
  }
}

}  // namespace platform
