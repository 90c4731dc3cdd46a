// The GVariant side of a bus call: GLib builds the arguments and classifies
// the reply, so that nothing of D-Bus's encoding is written here.
#include "bus_variant_posix.h"

namespace platform {

namespace {

void Drop(GVariant* value) { g_variant_unref(g_variant_ref_sink(value)); }

GVariant* ToVariant(const BusValue& value);
GVariant* ToDictEntry(const BusValue& value);
GVariant* ToArray(const BusValue& value);

bool ToChildren(const std::vector<BusValue>& items,
                std::vector<GVariant*>& children);

// A tuple of `values`; null when one of them cannot be sent.
GVariant* ToTuple(const std::vector<BusValue>& values) {
  std::vector<GVariant*> children;
  if (!ToChildren(values, children)) return nullptr;
  return g_variant_new_tuple(children.data(), children.size());
}

// A tuple whose items make the type it says, as an array's and an entry's
// must.
GVariant* ToTupleOf(const BusValue& value) {
  GVariant* tuple = ToTuple(value.items);
  if (tuple != nullptr && value.type != g_variant_get_type_string(tuple)) {
    Drop(tuple);
    return nullptr;
  }
  return tuple;
}

// The value as GDBus sends it; null for a text that is not UTF-8, a
// malformed object path, items that do not make their type, or a type that
// no call here sends.
GVariant* ToVariant(const BusValue& value) {
  const std::string& type = value.type;
  if (type == "b") return g_variant_new_boolean(value.number != 0);
  if (type == "i") {
    return g_variant_new_int32(static_cast<gint32>(value.number));
  }
  if (type == "u") {
    return g_variant_new_uint32(static_cast<guint32>(value.number));
  }
  // D-Bus text is UTF-8 without a NUL.
  const bool text =
      g_utf8_validate(value.text.data(), static_cast<gssize>(value.text.size()),
                      nullptr) != FALSE;
  if (type == "s")
    return text ? g_variant_new_string(value.text.c_str()) : nullptr;
  if (type == "o") {
    return text && g_variant_is_object_path(value.text.c_str())
               ? g_variant_new_object_path(value.text.c_str())
               : nullptr;
  }
  if (!type.empty() && type.front() == '(') return ToTupleOf(value);
  if (type == "v") {
    GVariant* inner =
        value.items.size() == 1 ? ToVariant(value.items.front()) : nullptr;
    return inner == nullptr ? nullptr : g_variant_new_variant(inner);
  }
  if (type.size() > 1 && type.front() == '{') return ToDictEntry(value);
  if (type.size() > 1 && type.front() == 'a') return ToArray(value);
  return nullptr;
}

// Each of the items made, or none: a value that cannot be sent drops them.
bool ToChildren(const std::vector<BusValue>& items,
                std::vector<GVariant*>& children) {
  for (const BusValue& item : items) {
    GVariant* child = ToVariant(item);
    if (child == nullptr) {
      for (GVariant* made : children) Drop(made);
      children.clear();
      return false;
    }
    children.push_back(child);
  }
  return true;
}

// A key and its value, of the entry's type.
GVariant* ToDictEntry(const BusValue& value) {
  std::vector<GVariant*> children;
  if (value.items.size() != 2 || !ToChildren(value.items, children)) {
    return nullptr;
  }
  if (!g_variant_type_is_basic(g_variant_get_type(children[0]))) {
    for (GVariant* made : children) Drop(made);
    return nullptr;
  }
  GVariant* entry = g_variant_new_dict_entry(children[0], children[1]);
  if (value.type != g_variant_get_type_string(entry)) {
    Drop(entry);
    return nullptr;
  }
  return entry;
}

// An array whose items are all of its element's type, as GLib requires.
GVariant* ToArray(const BusValue& value) {
  const std::string element = value.type.substr(1);
  if (!g_variant_type_string_is_valid(element.c_str())) return nullptr;
  std::vector<GVariant*> children;
  if (!ToChildren(value.items, children)) return nullptr;
  for (GVariant* child : children) {
    if (element != g_variant_get_type_string(child)) {
      for (GVariant* made : children) Drop(made);
      return nullptr;
    }
  }
  return g_variant_new_array(G_VARIANT_TYPE(element.c_str()), children.data(),
                             children.size());
}

// A reply's value as the logic reads it.
BusValue FromVariant(GVariant* variant) {
  BusValue value;
  value.type = g_variant_get_type_string(variant);
  switch (g_variant_classify(variant)) {
    case G_VARIANT_CLASS_BOOLEAN:
      value.number = g_variant_get_boolean(variant) ? 1 : 0;
      break;
    case G_VARIANT_CLASS_INT32:
      value.number = g_variant_get_int32(variant);
      break;
    case G_VARIANT_CLASS_UINT32:
      value.number = g_variant_get_uint32(variant);
      break;
    case G_VARIANT_CLASS_STRING:
    case G_VARIANT_CLASS_OBJECT_PATH:
    case G_VARIANT_CLASS_SIGNATURE:
      value.text = g_variant_get_string(variant, nullptr);
      break;
    case G_VARIANT_CLASS_VARIANT:
    case G_VARIANT_CLASS_TUPLE:
    case G_VARIANT_CLASS_ARRAY:
    case G_VARIANT_CLASS_DICT_ENTRY:
    case G_VARIANT_CLASS_MAYBE:
      for (gsize i = 0; i < g_variant_n_children(variant); ++i) {
        GVariant* child = g_variant_get_child_value(variant, i);
        value.items.push_back(FromVariant(child));
        g_variant_unref(child);
      }
      break;
    default:  // numbers of other widths, doubles: no reply here holds them
      break;
  }
  return value;
}

}  // namespace

GVariant* BusArguments(const std::vector<BusValue>& arguments) {
  return ToTuple(arguments);
}

std::optional<BusValue> BusReply(GVariant* reply,
                                 const std::string& replyType) {
  // GDBus has checked the reply against the call's type already; checked
  // here too, so that no tree of another shape reaches the logic.
  if (!g_variant_type_string_is_valid(replyType.c_str()) ||
      !g_variant_is_of_type(reply, G_VARIANT_TYPE(replyType.c_str()))) {
    return std::nullopt;
  }
  return FromVariant(reply);
}

}  // namespace platform
