/*
 * Works out a DDE service and topic from the registry's .pdf association and from the viewer
 * table. ChooseDdeAddress asks ViewersOwnDdeAddress first, which may consult RegisteredDdeAddress,
 * and falls back to TableDdeAddress. An empty service means no address throughout, so callers test
 * that field alone.
 */
#include "dde_address_win32.h"

#include "platform_win32.h"

namespace win32 {

namespace {

// Where Windows records the program the user chose for .pdf files.
constexpr const char* kUserChoiceKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.pdf"
    "\\UserChoice";

}  // namespace

DdeAddress RegisteredDdeAddress() {
  std::string progId = platform::ReadRegistryText(platform::RegistryCurrentUser,
                                                  kUserChoiceKey, "ProgId");
  if (progId.empty()) {
    progId = platform::ReadRegistryText(platform::RegistryClassesRoot, ".pdf",
                                        nullptr);
  }
  if (progId.empty()) return DdeAddress{};
  // With a progId of "Foo.Doc", the service is read from "Foo.Doc\shell\open\ddeexec\application"
  // and the topic from its sibling "topic".
  const std::string ddeexec = progId + "\\shell\\open\\ddeexec\\";
  DdeAddress address;
  address.service = platform::ReadRegistryText(
      platform::RegistryClassesRoot, ddeexec + "application", nullptr);
  // Must come before the topic default, or "control" would be paired with no service.
  if (address.service.empty()) return DdeAddress{};
  address.topic = platform::ReadRegistryText(platform::RegistryClassesRoot,
                                             ddeexec + "topic", nullptr);
  // Acrobat's commands live on "control", whatever else the shell assumes.
  if (address.topic.empty()) address.topic = "control";
  // No atom holds a longer name, so no server can have registered it.
  if (address.service.size() > kMaxDdeNameLength ||
      address.topic.size() > kMaxDdeNameLength) {
    // Drops both names even if only the topic is too long, so the caller moves on to the table.
    return DdeAddress{};
  }
  return address;
}

DdeAddress ViewersOwnDdeAddress(const ViewerClass& viewer,
                                ViewerRelease release) {
  if (release == ReleaseCurrent) {
    DdeAddress registered = RegisteredDdeAddress();
    if (!registered.service.empty()) return registered;
  }
  if (viewer.ownService) return TableDdeAddress(viewer);
  return DdeAddress{};
}

DdeAddress TableDdeAddress(const ViewerClass& viewer) {
  return DdeAddress{viewer.ddeServiceName, "control"};
}

DdeAddress ChooseDdeAddress(const ViewerClass& viewer, ViewerRelease release) {
  const DdeAddress own = ViewersOwnDdeAddress(viewer, release);
  // A viewer without ownService gets its table name only here, as ViewersOwnDdeAddress withholds
  // it.
  return own.service.empty() ? TableDdeAddress(viewer) : own;
}

}  // namespace win32
