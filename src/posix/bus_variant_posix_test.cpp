// The bus values against GLib's own GVariants: the tuple a call's arguments
// become as GLib prints it, what is never sent, and replies that GLib parses
// from their text. Built where GLib is.
#include "bus_variant_posix.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bus_posix.h"

namespace {

using platform::BusValue;
using posix::BusFlag;
using posix::BusInt32;
using posix::BusObjectPath;
using posix::BusText;
using posix::BusTuple;
using posix::BusUint32;
using posix::BusVardict;

// Makes a value whose type and items are set separately, so a case can state a type that its items
// do not match, which ToVariant has to detect. The number keeps BusValue's default.
BusValue Raw(const char* type, std::string text = std::string(),
             std::vector<BusValue> items = {}) {
  BusValue value;
  value.type = type;
  value.text = std::move(text);
  value.items = std::move(items);
  return value;
}

// GLib's text of the tuple the arguments become, types written where they
// are not the default; "refused" when none is made.
std::string Sent(const std::vector<BusValue>& arguments) {
  // The arguments pass through ToTuple, which puts the call's outer tuple around them, so a case
  // lists just the tuple's items.
  GVariant* tuple = platform::BusArguments(arguments);
  if (tuple == nullptr) return "refused";
  // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and so cannot
  // stand in a function that returns a string.
  EXPECT_TRUE(g_variant_is_floating(tuple));
  // Sinking turns the floating reference into one this function owns, which the g_variant_unref
  // below gives back.
  g_variant_ref_sink(tuple);
  // TRUE asks for type annotations. Without them BusUint32(0) and BusInt32(0) would both print as
  // 0, and a number sent with the wrong type would go unseen.
  gchar* printed = g_variant_print(tuple, TRUE);
  // Copied into a std::string because GLib's buffer is freed on the next line.
  const std::string text = printed;
  g_free(printed);
  g_variant_unref(tuple);
  return text;
}

// A value tree, every field that is set: "TYPE NUMBER 'TEXT' {ITEMS}".
std::string Tree(const BusValue& value) {
  std::string text = value.type;
  // A zero is left out, so false reads "b" and true reads "b 1"; a zero number likewise shows its
  // type alone.
  if (value.number != 0) text += " " + std::to_string(value.number);
  if (!value.text.empty()) text += " '" + value.text + "'";
  if (!value.items.empty()) {
    text += " {";
    for (std::size_t i = 0; i < value.items.size(); ++i) {
      // Each item is written by the same function, so nesting shows as braces in braces: a variant
      // holding the text okular gives "v {s 'okular'}".
      text += (i == 0 ? "" : ", ") + Tree(value.items[i]);
    }
    text += "}";
  }
  return text;
}

// The reply GLib parses from `reply`, read as one of `replyType`; "refused"
// when it is not taken.
std::string Received(const char* replyType, const char* reply) {
  // g_variant_new_parsed takes a format string and ends the program on one it cannot parse, so a
  // case's reply must be well-formed GVariant text without a percent sign. The result floats;
  // sinking it gives this function the reference that it drops after the read, as BusReply leaves
  // the reply with its caller.
  GVariant* variant = g_variant_ref_sink(g_variant_new_parsed(reply));
  const std::optional<BusValue> value = platform::BusReply(variant, replyType);
  // The value can outlive the variant, since FromVariant copies texts into std::string and builds
  // its own items.
  g_variant_unref(variant);
  return value ? Tree(*value) : "refused";
}

// One call's arguments and the exact text of their tuple. GLib writes a tuple of one item with a
// trailing comma, so a single text prints as "('a',)".
struct ArgumentsCase {
  const char* what;
  std::vector<BusValue> arguments;
  const char* printed;
};

// Checks the built type as well as the contents, as the printed text carries both. int32, boolean
// and string are GLib's defaults and print bare, while uint32 and object paths are annotated. In
// an array the annotation on the first item covers the rest, hence "[objectpath '/a', '/b/c']". An
// empty dictionary has no entry to show its type, so it prints as "@a{sv} {}".
TEST(BusVariantAgainstGlib, ArgumentsBecomeTheTupleGlibPrints) {
  const ArgumentsCase cases[] = {
      {"no arguments", {}, "()"},
      {"each plain type",
       {BusFlag(true), BusFlag(false), BusInt32(-7), BusUint32(4294967295u),
        BusText("caf\xc3\xa9"), BusObjectPath("/org/gnome/evince/Window/0")},
       "(true, false, -7, uint32 4294967295, 'caf\xc3\xa9', "
       "objectpath '/org/gnome/evince/Window/0')"},
      {"the limits of int32",
       {BusInt32(INT32_MIN), BusInt32(INT32_MAX)},
       "(-2147483648, 2147483647)"},
      {"a text with quotes and a newline",
       {BusText("it's \"x\"\n")},
       "(\"it's \\\"x\\\"\\n\",)"},
      {"an empty text and the root path",
       {BusText(""), BusObjectPath("/")},
       "('', objectpath '/')"},
      {"zathura's SynctexView",
       {BusText("/tmp/a b.tex"), BusUint32(12), BusUint32(0)},
       "('/tmp/a b.tex', uint32 12, uint32 0)"},
      {"the evince family's SyncView, a tuple inside",
       {BusText("/tmp/a.tex"), BusTuple({BusInt32(3), BusInt32(1)}),
        BusUint32(0)},
       "('/tmp/a.tex', (3, 1), uint32 0)"},
      {"tuples in tuples, and an empty one",
       {BusTuple({BusTuple({BusFlag(true)}), BusTuple({})}),
        BusTuple({BusObjectPath("/a"), BusTuple({BusText("b")})})},
       "(((true,), ()), (objectpath '/a', ('b',)))"},
      {"Reload's options",
       {BusVardict({{"page-index", BusUint32(4)}}), BusUint32(0)},
       "({'page-index': <uint32 4>}, uint32 0)"},
      {"Reload with no options",
       {BusVardict({}), BusUint32(0)},
       "(@a{sv} {}, uint32 0)"},
      {"an array of paths",
       {Raw("ao", "", {BusObjectPath("/a"), BusObjectPath("/b/c")})},
       "([objectpath '/a', '/b/c'],)"},
  };
  for (const ArgumentsCase& each : cases) {
    SCOPED_TRACE(each.what);
    EXPECT_EQ(Sent(each.arguments), each.printed);
  }
}

// Has no expected text, because every row must come back as "refused".
struct RefusalCase {
  const char* what;
  std::vector<BusValue> arguments;
};

// The rows reach different checks. The text with a NUL is given its length of 3 so that the bytes
// after the NUL are kept, and g_utf8_validate, told that length, rejects it. "fine", 1, "\xff"
// makes two children before the third fails, so ToChildren has to drop both. "(ii)" around one
// text is built first as "(s)" and then refused by comparing types. The key in "{(s)s}" is refused
// before g_variant_new_dict_entry, which requires a basic type. "x" is a valid D-Bus type that
// ToVariant has no branch for.
TEST(BusVariantAgainstGlib, WhatTheBusCannotCarryIsNeverSent) {
  const RefusalCase cases[] = {
      {"a Latin-1 text", {BusText("caf\xe9")}},
      {"a text cut inside a character", {BusText("caf\xc3")}},
      {"a text with a NUL", {BusText(std::string("a\0b", 3))}},
      {"a relative object path", {BusObjectPath("org/gnome")}},
      {"an object path ending in a slash", {BusObjectPath("/org/")}},
      {"an object path with an empty element", {BusObjectPath("/a//b")}},
      {"an object path with a dash", {BusObjectPath("/a-b")}},
      {"an empty object path", {BusObjectPath("")}},
      {"an object path with a letter beyond ASCII",
       {BusObjectPath("/caf\xc3\xa9")}},
      {"an object path that is not UTF-8", {BusObjectPath("/a\xff")}},
      {"a good text before a bad one",
       {BusText("fine"), BusUint32(1), BusText("\xff")}},
      {"a bad text deep in tuples",
       {BusTuple({BusInt32(1), BusTuple({BusText("\x80")})})}},
      {"a bad text in a dictionary's value",
       {BusVardict({{"named-dest", BusText("\xfe")}})}},
      {"a bad key in a dictionary", {BusVardict({{"\xc0", BusUint32(1)}})}},
      {"a tuple of other items than its type",
       {Raw("(ii)", "", {BusText("a")})}},
      {"a tuple with an item too many",
       {Raw("(s)", "", {BusText("a"), BusText("b")})}},
      {"a variant with nothing in it", {Raw("v")}},
      {"a variant with two values",
       {Raw("v", "", {BusFlag(true), BusFlag(false)})}},
      {"an array with an item of another type",
       {Raw("as", "", {BusText("a"), BusObjectPath("/b")})}},
      {"an array of no valid type", {Raw("a(", "", {})}},
      {"a dictionary entry with one item", {Raw("{sv}", "", {BusText("a")})}},
      {"a dictionary entry whose key is a tuple",
       {Raw("{(s)s}", "", {BusTuple({BusText("a")}), BusText("b")})}},
      {"a dictionary entry of another type than it says",
       {Raw("{su}", "", {BusText("a"), BusInt32(1)})}},
      {"a type that no call sends", {Raw("x")}},
      {"no type at all", {Raw("")}},
  };
  for (const RefusalCase& each : cases) {
    SCOPED_TRACE(each.what);
    EXPECT_EQ(Sent(each.arguments), "refused");
  }
}

// The expected type and the reply's text are separate, so a row can pair a well-formed reply with
// a type it does not have.
struct ReplyCase {
  const char* replyType;
  const char* reply;  // as g_variant_new_parsed reads it
  const char* tree;   // or "refused"
};

// The type must match exactly, with no conversion. "(-1,)" parses as int32 and is not taken for
// "(u)"; ['/a'] without an annotation is an array of strings and not "ao"; an object path is not
// taken for "(s)". "(b" and the empty type fail the validity check before any comparison. An
// accepted dictionary keeps its layers: 'page': <uint32 3> becomes an "{sv}" entry holding the key
// and a "v" item, and the number 3 sits inside that "v".
TEST(BusVariantAgainstGlib, RepliesComeBackAsTheirTreesOrAreRefused) {
  const ReplyCase cases[] = {
      {"()", "()", "()"},
      {"(b)", "(true,)", "(b) {b 1}"},
      {"(b)", "(false,)", "(b) {b}"},
      {"(i)", "(-2147483648,)", "(i) {i -2147483648}"},
      {"(u)", "(uint32 4294967295,)", "(u) {u 4294967295}"},
      {"(s)", "('/tmp/caf\xc3\xa9 1.pdf',)",
       "(s) {s '/tmp/caf\xc3\xa9 1.pdf'}"},
      {"(ao)", "([objectpath '/org/gnome/evince/Window/0', '/w/1'],)",
       "(ao) {ao {o '/org/gnome/evince/Window/0', o '/w/1'}}"},
      {"(as)", "(@as [],)", "(as) {as}"},
      {"(as)", "(['org.freedesktop.DBus', ':1.7'],)",
       "(as) {as {s 'org.freedesktop.DBus', s ':1.7'}}"},
      {"(v)", "(<'okular'>,)", "(v) {v {s 'okular'}}"},
      {"(a{sv})", "({'page': <uint32 3>, 'on': <true>},)",
       "(a{sv}) {a{sv} {{sv} {s 'page', v {u 3}}, {sv} {s 'on', v {b 1}}}}"},
      {"((ii)g)", "((3, -1), signature 'as')",
       "((ii)g) {(ii) {i 3, i -1}, g 'as'}"},
      {"(b)", "(uint32 1,)", "refused"},
      {"(s)", "(objectpath '/a',)", "refused"},
      {"(o)", "('/a',)", "refused"},
      {"(ao)", "(['/a'],)", "refused"},
      {"(b)", "(true, true)", "refused"},
      {"(b)", "()", "refused"},
      {"()", "(true,)", "refused"},
      {"(u)", "(-1,)", "refused"},
      {"(b", "(true,)", "refused"},
      {"", "()", "refused"},
  };
  for (const ReplyCase& each : cases) {
    // These rows have no label, so the type and the reply together name the failing one.
    SCOPED_TRACE(std::string(each.replyType) + " " + each.reply);
    EXPECT_EQ(Received(each.replyType, each.reply), each.tree);
  }
}

}  // namespace
