// The sysop tools' JSON strings are the platform's.
#pragma once

#include "platform/json_text.h"

namespace tools {

using platform::JsonString;

}  // namespace tools
