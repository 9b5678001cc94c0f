// The node's watch socket as the kit offers it: this door's local screen
// and sysop keys for `plebisc --watch`, described by the caller's name, the
// minutes in the door and the node's activity text; and the watch command.
#pragma once

namespace kit {

// A BBS call: the socket named after the node; when it cannot be had the
// call goes on without it, with a line in the BBS log saying why.
void OfferNodeWatch();
// A run without a BBS (configuration, browser, local run): the socket
// "local", where it can be had.
void OfferLocalWatch();

// plebisc --watch [--json] | --watch NODE: the exit code, or -1 when the
// arguments ask for no watch.
int RunWatchCommand(int argc, char** argv);

}  // namespace kit
