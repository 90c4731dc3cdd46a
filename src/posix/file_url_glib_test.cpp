// The URL encoder against GLib's g_filename_to_uri, which the Linux desktop
// builds its file: URLs with. Built where GLib is.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "file_url.h"

namespace {

// A refusal by GLib becomes a non-fatal test failure and an empty string, so the caller's loop
// still goes on to its next path. GLib's string is copied before it is freed.
std::string GlibUri(const std::string& path, const char* host) {
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(path.c_str(), host, &error);
  if (uri == nullptr) {
    ADD_FAILURE() << path << ": " << (error ? error->message : "no URI");
    g_clear_error(&error);
    return std::string();
  }
  std::string text = uri;
  g_free(uri);
  return text;
}

TEST(FileUrlAgainstGlib, SameUrlForEveryByteAndForWholePaths) {
  const OpenRequest none = fake::Request(0, "");
  // Byte 0 is left out because it would end the string that c_str() hands to GLib.
  for (int byte = 1; byte < 256; ++byte) {
    const std::string path = std::string("/x") + static_cast<char>(byte) + "y";
    SCOPED_TRACE(byte);
    // No host is the empty string for FileUrl but null for GLib. From 128 up the byte stands
    // alone, which is not valid UTF-8.
    EXPECT_EQ(FileUrl("", path, none), GlibUri(path, nullptr));
  }
  const std::string paths[] = {
      "/",
      "/home/me/my doc #1 100%.pdf",
      "/home/Ana L\xc3\xad/caf\xc3\xa9;x?y=1&z.pdf",
      "/tmp/%41%2F/..//./a.pdf",
      "/srv/\xe6\x96\x87 [draft] {v2}.pdf",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FileUrl("", path, none), GlibUri(path, nullptr));
    EXPECT_EQ(FileUrl("server", path, none), GlibUri(path, "server"));
  }
}

}  // namespace
