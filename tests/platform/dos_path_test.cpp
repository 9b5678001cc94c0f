// The drive mapping of paths stored in DOS form.
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform {
namespace {

TEST(DosPathTest, DrivesMapToTheirDirectories) {
  setenv("PLEBISCAN_DRIVE_C", "/srv/ra", 1);
  // Ends in a slash where C's value has none; either way one slash joins, as D:FILES gives
  // /mnt/d/FILES.
  setenv("PLEBISCAN_DRIVE_D", "/mnt/d/", 1);
  // A value inherited from the environment would break the E: case, where an unmapped drive is
  // just dropped.
  unsetenv("PLEBISCAN_DRIVE_E");
  struct Case {
    std::string_view Stored, Linux;
  };
  // A digit is no drive, so 1:\x keeps its prefix and only the backslash turns.
  for (Case c :
       {Case{"C:\\RA\\TXT\\", "/srv/ra/RA/TXT/"}, Case{"c:\\ra\\config.ra", "/srv/ra/ra/config.ra"},
        Case{"D:FILES", "/mnt/d/FILES"}, Case{"C:\\", "/srv/ra/"}, Case{"E:\\RA\\", "/RA/"},
        Case{"/var/ra/TXT/", "/var/ra/TXT/"}, Case{"TXT\\GERMAN\\", "TXT/GERMAN/"}, Case{"", ""},
        Case{"1:\\x", "1:/x"}}) {
    EXPECT_EQ(MapDosPath(c.Stored), c.Linux) << c.Stored;
  }
  unsetenv("PLEBISCAN_DRIVE_C");
  unsetenv("PLEBISCAN_DRIVE_D");
}

}  // namespace
}  // namespace platform
