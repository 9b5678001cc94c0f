// A small door built with the kit for the end-to-end tests: it starts a BBS
// call and names each key it gets, and leaves the status line and the
// sysop's keys to the kit (it never sets DoorRunning), until q is typed.
#include <cstdint>
#include <string>

#include "kit/terminal/door_start_up.h"
#include "kit/terminal/services.h"

int main() {
  kit::InitDoorKit();
  kit::StartDoor();
  kit::WriteLine("Kit-Testtuer");
  while (true) {
    uint8_t key = kit::GetKey();
    if (key == 'q') kit::EndProgram(0);
    std::string name = key == 0 ? "0," + std::to_string(kit::GetKey()) : std::to_string(key);
    kit::WriteLine("Taste " + name);
  }
}
