// The node's watch socket as the kit offers it: this door's local screen
// and sysop keys for `plebisc --watch`, described by the caller's name, the
// minutes in the door and the node's activity text. Runs without a BBS
// offer it through the services (OfferLocalWatch).
#pragma once

namespace kit {

// A BBS call: the socket named after the node; when it cannot be had the
// call goes on without it, with a line in the BBS log saying why.
void OfferNodeWatch();

}  // namespace kit
