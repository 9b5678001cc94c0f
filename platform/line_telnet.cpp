// Telnet over libtelnet, with the CR folding of the network virtual
// terminal done here so that the door sees one CR per Enter.
#include "platform/line_telnet.h"

#include <cstddef>

#include <libtelnet.h>

namespace platform {

namespace {

// Options a BBS has usually agreed already; asked again, we keep them.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

// CR LF and CR NUL become CR; the state carries across reads.
void FoldData(TelnetLink& link, const char* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    char b = bytes[i];
    bool follower = b == '\n' || b == '\0';
    if (link.AfterCr && follower) {
      link.AfterCr = false;
      continue;
    }
    link.AfterCr = b == '\r';
    link.Data->push_back(b);
  }
}

void OnEvent(telnet_t*, telnet_event_t* event, void* user) {
  auto& link = *static_cast<TelnetLink*>(user);
  switch (event->type) {
    case TELNET_EV_DATA:
      if (link.Data) FoldData(link, event->data.buffer, event->data.size);
      break;
    case TELNET_EV_SEND:
      if (link.Wire) link.Wire->append(event->data.buffer, event->data.size);
      break;
    default:
      // Commands, negotiations and sub-negotiations never reach the door.
      break;
  }
}

}  // namespace

void StartTelnet(TelnetLink& link) {
  StopTelnet(link);
  link.Session = telnet_init(kOptions, OnEvent, 0, &link);
  link.AfterCr = false;
}

void StopTelnet(TelnetLink& link) {
  if (link.Session) telnet_free(link.Session);
  link.Session = nullptr;
}

void TelnetReceive(TelnetLink& link, std::string_view bytes, std::string& data, std::string& wire) {
  if (!link.Session) return;
  link.Data = &data;
  link.Wire = &wire;
  telnet_recv(link.Session, bytes.data(), bytes.size());
  link.Data = nullptr;
  link.Wire = nullptr;
}

void NegotiateCharacterMode(TelnetLink& link, std::string& wire) {
  if (!link.Session) return;
  link.Wire = &wire;
  telnet_negotiate(link.Session, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(link.Session, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(link.Session, TELNET_DO, TELNET_TELOPT_SGA);
  link.Wire = nullptr;
}

void TelnetSend(TelnetLink& link, std::string_view bytes, std::string& wire) {
  if (!link.Session) return;
  link.Wire = &wire;
  telnet_send(link.Session, bytes.data(), bytes.size());
  link.Wire = nullptr;
}

}  // namespace platform
