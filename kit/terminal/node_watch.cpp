// Offering the watch socket with the kit's description of the call, and
// the watch command's arguments.
#include "kit/terminal/node_watch.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "kit/bbs/bbs_log.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/text_format.h"
#include "kit/bbs/user_does.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/watch_client.h"
#include "platform/watch_socket.h"

namespace kit {

namespace {

struct NodeWatchState {
  std::string Node;
  int64_t StartMs = 0;
};

NodeWatchState NodeWatch;

platform::WatchInfo Describe() {
  platform::WatchInfo info;
  info.Node = NodeWatch.Node;
  info.Caller = DoorState.ExitInfo.UserName;
  info.Activity = UserDoesText();
  info.Minutes = static_cast<uint32_t>((platform::NowMs() - NodeWatch.StartMs) / 60000);
  info.Pid = static_cast<uint32_t>(getpid());
  return info;
}

std::string Offer(std::string node) {
  NodeWatch.Node = std::move(node);
  NodeWatch.StartMs = platform::NowMs();
  return platform::OfferWatchSocket(NodeWatch.Node, Describe, platform::QueueWatcherKeys);
}

constexpr std::string_view kWatchUsage = "Usage: plebisc --watch [--json] | --watch NODE\n";

}  // namespace

void OfferNodeWatch() {
  if (std::string error = Offer(NumberText(DoorState.NodeNumber)); !error.empty()) {
    WriteLog("No sysop window: " + error);
  }
}

void OfferLocalWatch() {
  // The sysop is at this terminal; a local run without the socket needs
  // no word about it.
  (void)Offer("local");
}

int RunWatchCommand(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]) != "--watch") return -1;
  std::string_view option = argc > 2 ? argv[2] : "";
  if (argc > 3 || (option.starts_with("-") && option != "--json")) {
    std::fputs(kWatchUsage.data(), stderr);
    return 2;
  }
  if (option.empty() || option == "--json") return platform::ListWatchedNodes(option == "--json");
  return platform::AttachWatch(std::string(option));
}

}  // namespace kit
