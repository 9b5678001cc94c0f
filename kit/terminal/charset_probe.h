// The caller's character set chosen at the call's start (caller_charset.h
// has the sets and their translation).
#pragma once

namespace kit {

// The call start's choice of the caller's set by the setting; "auto" asks
// an ANSI caller's terminal on the line (waiting a little for its answer)
// and takes CP437 for a local call, a caller without ANSI or no answer. A
// UTF-8 caller is given ANSI rather than AVATAR, whose codes carry bytes
// that must not be translated.
void ChooseCallerCharset();

}  // namespace kit
