#include "file_url.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"

namespace {

using fake::Request;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower case is not what the encoder writes
}

// Reads %XX back; fails the test on a '%' without two hex digits after it.
std::string Decode(const std::string& encoded) {
  std::string decoded;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      decoded += encoded[i];
      continue;
    }
    const int high = i + 2 < encoded.size() ? HexValue(encoded[i + 1]) : -1;
    const int low = i + 2 < encoded.size() ? HexValue(encoded[i + 2]) : -1;
    if (high < 0 || low < 0) {
      ADD_FAILURE() << "bad escape at " << i << " in " << encoded;
      return decoded;
    }
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

struct EncodeCase {
  std::string text;
  const char* path;   // EncodeUrlPath
  const char* value;  // EncodeUrlValue
};

TEST(FileUrl, EncodesWhatAUrlCannotHoldAsItself) {
  const EncodeCase cases[] = {
      {"/home/me/a.pdf", "/home/me/a.pdf", "%2Fhome%2Fme%2Fa.pdf"},
      // An unencoded '#' would start the fragment, '%41' would be read as A.
      {"/my doc #1 100%.pdf", "/my%20doc%20%231%20100%25.pdf",
       "%2Fmy%20doc%20%231%20100%25.pdf"},
      {"%41", "%2541", "%2541"},
      {"a?b;c", "a%3Fb%3Bc", "a%3Fb%3Bc"},
      {"Ana L\xc3\xad", "Ana%20L%C3%AD", "Ana%20L%C3%AD"},
      {"\xff\x80", "%FF%80", "%FF%80"},
      {std::string("\t\n\r\x01\x1f\x7f\0", 7), "%09%0A%0D%01%1F%7F%00",
       "%09%0A%0D%01%1F%7F%00"},
      {"\"<>\\^`{|}[]", "%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D",
       "%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D"},
      // The browsers read the fragment as search parameters: '+' is a blank
      // there, '&' and '=' split it.
      {"!$&'()*+,-./:=@_~", "!$&'()*+,-./:=@_~",
       "%21%24%26%27%28%29%2A%2B%2C-.%2F%3A%3D%40_~"},
      {"AZaz09", "AZaz09", "AZaz09"},
      {"", "", ""},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EncodeUrlPath(c.text), c.path);
    EXPECT_EQ(EncodeUrlValue(c.text), c.value);
  }
}

TEST(FileUrl, EveryByteReadsBackUnchanged) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  for (const std::string& encoded : {EncodeUrlPath(all), EncodeUrlValue(all)}) {
    EXPECT_EQ(Decode(encoded), all);
    // Nothing that would end the path or the value, or split the argument.
    EXPECT_EQ(encoded.find_first_of(" \t\"#?;"), std::string::npos);
    for (const char c : encoded) {
      EXPECT_TRUE(c > ' ' && c < 0x7f) << static_cast<int>(c);
    }
  }
}

struct UrlCase {
  const char* host;
  const char* path;
  std::int32_t page;
  const char* destination;
  const char* url;
};

TEST(FileUrl, AsksForThePageOrElseTheDestinationNeverBoth) {
  const UrlCase cases[] = {
      {"", "/d/a.pdf", 0, "", "file:///d/a.pdf"},
      {"", "/d/a.pdf", 3, "", "file:///d/a.pdf#page=3"},
      {"", "/d/a.pdf", 3, "sec2", "file:///d/a.pdf#page=3"},
      {"", "/d/a.pdf", 0, "sec2", "file:///d/a.pdf#nameddest=sec2"},
      {"", "/d/a.pdf", 0, "Chapter 5", "file:///d/a.pdf#nameddest=Chapter%205"},
      {"", "/d/a.pdf", 0, "a+b&page=2#x",
       "file:///d/a.pdf#nameddest=a%2Bb%26page%3D2%23x"},
      // A page of 0 or less is no page.
      {"", "/d/a.pdf", -4, "sec2", "file:///d/a.pdf#nameddest=sec2"},
      {"", "/d/a.pdf", -4, "", "file:///d/a.pdf"},
      {"", "/d/a.pdf", 2147483647, "", "file:///d/a.pdf#page=2147483647"},
      {"server", "/share/my doc.pdf", 2, "",
       "file://server/share/my%20doc.pdf#page=2"},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(FileUrl(c.host, c.path, Request(c.page, c.destination)), c.url);
  }
}

struct PlaceCase {
  const char* what;
  LinePlace place;
  const char* fragment;
};

TEST(FileUrl, PutsTheLinesPlaceAtTheTopOfTheView) {
  const PlaceCase cases[] = {
      // Chromium's viewer: CSS pixels at 100 %, 96 to 72 points, from the
      // top; down to a whole pixel, so that the line's top stays in view.
      {"from the top", {true, 72, 300, false, 0}, "#page=2&zoom=0,96,400"},
      {"parts of a pixel",
       {true, 125.798, 616.761, false, 0},
       "#page=2&zoom=0,167,822"},
      // PDF.js: points from the page's bottom, up to a whole point.
      {"from the bottom",
       {true, 72, 300, true, 792},
       "#page=2&zoom=auto,72,492"},
      {"parts of a point",
       {true, 125.798, 616.761, true, 792},
       "#page=2&zoom=auto,125,176"},
      {"a page whose box is not at 0",
       {true, 0, 10, true, 400.5},
       "#page=2&zoom=auto,0,391"},
      // A box that reaches past the page's edges: the page's edge.
      {"above and left of the page",
       {true, -3, -2.5, false, 0},
       "#page=2&zoom=0,0,0"},
      {"above the page from the bottom",
       {true, -3, -2.5, true, 400},
       "#page=2&zoom=auto,0,400"},
      {"below the page from the bottom",
       {true, 0, 500, true, 400},
       "#page=2&zoom=auto,0,0"},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    OpenRequest request = Request(2, "");
    request.linePlace = c.place;
    EXPECT_EQ(FileUrl("", "/d/a.pdf", request),
              std::string("file:///d/a.pdf") + c.fragment);
  }
  // Without a page, or without a place, the URL is as before.
  OpenRequest request = Request(0, "sec2");
  request.linePlace = LinePlace{true, 72, 300, false, 0};
  EXPECT_EQ(FileUrl("", "/d/a.pdf", request), "file:///d/a.pdf#nameddest=sec2");
  request = Request(2, "");
  request.linePlace = LinePlace{false, 72, 300, false, 0};
  EXPECT_EQ(FileUrl("", "/d/a.pdf", request), "file:///d/a.pdf#page=2");
}

}  // namespace
