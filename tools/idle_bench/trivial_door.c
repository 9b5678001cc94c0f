/* The start-up idle_bench holds the door's against: a trivial C program,
   started as the door is, that writes the door's menu text to the caller
   on descriptor 3 and waits for the caller to go. */
#include <string.h>
#include <unistd.h>

int main(void) {
  static const char menu[] = "Zur Mailbox zurueckkehren";
  char byte;
  if (write(3, menu, strlen(menu)) < 0) return 1;
  while (read(3, &byte, 1) > 0) {
  }
  return 0;
}
