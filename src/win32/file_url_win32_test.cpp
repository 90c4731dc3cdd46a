/*
 * Runs WindowsFileUrl over a table of paths and compares the whole URL, or its absence. The
 * function works on text alone, so the fake platform needs no setting up.
 */
#include "file_url_win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fake_platform.h"

namespace {

using namespace win32;
using fake::Request;

// In this table page 0 and an empty destination ask for no place, and the URL then has no
// fragment.
struct WindowsUrlCase {
  const char* absolutePath;
  std::int32_t page;
  const char* destination;
  const char* url;  // empty: no URL for such a path
};

// A '#' in a file name must become %23, or the rest of the name would be read as the fragment. The
// refused paths fail at different steps: "\\?\Volume{1}\a.pdf" loses its prefix and is then
// neither a drive's path nor a UNC one, while "\\\share\a.pdf" has an empty server name.
TEST(WindowsFileUrl, DrivesAndUncPathsOnlyEncoded) {
  const WindowsUrlCase cases[] = {
      {"C:\\docs\\a.pdf", 3, "", "file:///C:/docs/a.pdf#page=3"},
      {"c:/docs/a.pdf", 0, "", "file:///c:/docs/a.pdf"},
      {"C:\\Users\\Ana L\xc3\xad\\my doc #1 100%.pdf", 0, "Chapter 5",
       "file:///C:/Users/Ana%20L%C3%AD/my%20doc%20%231%20100%25.pdf"
       "#nameddest=Chapter%205"},
      {"C:\\a;b\\x%41.pdf", 0, "", "file:///C:/a%3Bb/x%2541.pdf"},
      {"\\\\server\\share\\x.pdf", 2, "", "file://server/share/x.pdf#page=2"},
      {"\\\\my server\\sh are\\x.pdf", 0, "",
       "file://my%20server/sh%20are/x.pdf"},
      // The long-path prefix names the same files.
      {"\\\\?\\C:\\docs\\a.pdf", 0, "", "file:///C:/docs/a.pdf"},
      {"\\\\?\\UNC\\server\\share\\x.pdf", 0, "", "file://server/share/x.pdf"},
      {"\\\\?\\unc\\server\\share\\x.pdf", 0, "", "file://server/share/x.pdf"},
      // Not absolute, or not a file's path.
      {"a.pdf", 0, "", ""},
      {"docs\\a.pdf", 3, "", ""},
      {"\\docs\\a.pdf", 0, "", ""},
      {"C:a.pdf", 0, "", ""},
      {"1:\\a.pdf", 0, "", ""},
      {"\\\\.\\C:\\a.pdf", 0, "", ""},
      {"\\\\?\\Volume{1}\\a.pdf", 0, "", ""},
      {"\\\\server", 0, "", ""},
      {"\\\\\\share\\a.pdf", 0, "", ""},
      {"", 0, "", ""},
  };
  for (const WindowsUrlCase& c : cases) {
    SCOPED_TRACE(c.absolutePath);
    EXPECT_EQ(WindowsFileUrl(c.absolutePath, Request(c.page, c.destination)),
              fake::Optional(c.url));
  }
}
}  // namespace
