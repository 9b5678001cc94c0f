// The telnet layer of a socket line: incoming IAC commands and option
// negotiation are answered and kept from the door, CR LF and CR NUL arrive
// as one CR, and a 0xFF byte the door sends goes out doubled.
#pragma once

#include <string>
#include <string_view>

struct telnet_t;

namespace platform {

struct TelnetLink {
  telnet_t* Session = nullptr;
  bool AfterCr = false;         // the last data byte was CR
  std::string* Data = nullptr;  // where received data goes during a call
  std::string* Wire = nullptr;  // where bytes for the socket go
};

void StartTelnet(TelnetLink& link);
void StopTelnet(TelnetLink& link);
// Bytes from the socket: the caller's data is appended to data, answers to
// negotiations to wire.
void TelnetReceive(TelnetLink& link, std::string_view bytes, std::string& data, std::string& wire);
// Asks the caller's client for character mode: the door echoes (WILL ECHO)
// and nobody sends go-aheads (WILL and DO SUPPRESS-GO-AHEAD). A client that
// agreed already with the BBS does not answer again.
void NegotiateCharacterMode(TelnetLink& link, std::string& wire);
// The door's bytes, escaped for the socket, appended to wire.
void TelnetSend(TelnetLink& link, std::string_view bytes, std::string& wire);

}  // namespace platform
