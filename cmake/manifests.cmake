# Run by CPack after it has made a zip: the zip joins the release folder,
# and the winget and Scoop manifests there are written afresh from every zip
# of this version that the folder holds, each with its SHA-256. Everything in
# them comes from the project and the release's base URL.

set(version "${CPACK_PACKAGE_VERSION}")
set(release "${CPACK_PDFJUMP_RELEASE_DIR}")
set(base "${CPACK_PDFJUMP_RELEASE_URL}")
string(REPLACE "{version}" "${version}" base "${base}")
string(REGEX REPLACE "/+$" "" base "${base}")
set(identifier "pdfjump.pdfjump")
set(manifest_version 1.6.0)

file(MAKE_DIRECTORY "${release}")
# The win32 and win64 packaging may run at once, and share the folder.
file(LOCK "${release}.lock" GUARD PROCESS TIMEOUT 600)

# A file appears whole or not at all.
function(pdfjump_write path)
  string(CONCAT text ${ARGN})
  file(WRITE "${path}.part" "${text}")
  file(RENAME "${path}.part" "${path}")
endfunction()

# JSON: a string, for string(JSON SET).
function(pdfjump_json out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

foreach(zip ${CPACK_PACKAGE_FILES})
  get_filename_component(name "${zip}" NAME)
  file(COPY_FILE "${zip}" "${release}/${name}.part")
  file(RENAME "${release}/${name}.part" "${release}/${name}")
endforeach()

# YAML: a single-quoted scalar, its quotes doubled.
function(pdfjump_yaml out value)
  string(REPLACE "'" "''" value "${value}")
  set(${out} "'${value}'" PARENT_SCOPE)
endfunction()

# The zips of this version, 64-bit first; winget and Scoop name their
# architectures each in their own way.
set(installers "")
set(scoop_architectures "{}")
set(scoop_autoupdate "{}")
foreach(arch win64 win32)
  set(folder "pdfjump-${version}-${arch}")
  set(zip "${release}/${folder}.zip")
  if(NOT EXISTS "${zip}")
    continue()
  endif()
  if(arch STREQUAL "win64")
    set(winget_arch x64)
    set(scoop_arch 64bit)
  else()
    set(winget_arch x86)
    set(scoop_arch 32bit)
  endif()
  file(SHA256 "${zip}" hash)
  string(TOUPPER "${hash}" upper_hash)
  set(url "${base}/${folder}.zip")
  pdfjump_yaml(url_yaml "${url}")
  pdfjump_yaml(exe_yaml "${folder}\\pdfjump.exe")
  string(APPEND installers
    "- Architecture: ${winget_arch}\n"
    "  InstallerUrl: ${url_yaml}\n"
    "  InstallerSha256: ${upper_hash}\n"
    "  NestedInstallerFiles:\n"
    "  - RelativeFilePath: ${exe_yaml}\n"
    "    PortableCommandAlias: pdfjump\n")

  string(JSON scoop_architectures SET "${scoop_architectures}" ${scoop_arch}
         "{}")
  pdfjump_json(url_json "${url}")
  pdfjump_json(folder_json "${folder}")
  string(JSON scoop_architectures SET "${scoop_architectures}" ${scoop_arch}
         url "${url_json}")
  string(JSON scoop_architectures SET "${scoop_architectures}" ${scoop_arch}
         hash "\"${hash}\"")
  string(JSON scoop_architectures SET "${scoop_architectures}" ${scoop_arch}
         extract_dir "${folder_json}")
  # The next release's addresses: this one's, with $version for the version.
  string(REPLACE "${version}" "$version" next_url "${url}")
  string(REPLACE "${version}" "$version" next_folder "${folder}")
  string(JSON scoop_autoupdate SET "${scoop_autoupdate}" ${scoop_arch} "{}")
  pdfjump_json(next_url "${next_url}")
  pdfjump_json(next_folder "${next_folder}")
  string(JSON scoop_autoupdate SET "${scoop_autoupdate}" ${scoop_arch}
         url "${next_url}")
  string(JSON scoop_autoupdate SET "${scoop_autoupdate}" ${scoop_arch}
         extract_dir "${next_folder}")
endforeach()

# winget: the multi-file form, one folder per version as winget-pkgs keeps
# them.
set(winget "${release}/winget/${version}")
file(MAKE_DIRECTORY "${winget}")
pdfjump_yaml(publisher "${CPACK_PACKAGE_VENDOR}")
pdfjump_yaml(description "${CPACK_PDFJUMP_DESCRIPTION}")
pdfjump_yaml(homepage "${CPACK_PDFJUMP_HOMEPAGE}")
pdfjump_yaml(licence "${CPACK_PDFJUMP_LICENSE}")
pdfjump_yaml(quoted_version "${version}")
set(schema "# yaml-language-server: $schema=https://aka.ms/winget-manifest")
pdfjump_write("${winget}/${identifier}.yaml"
  "${schema}.version.${manifest_version}.schema.json\n"
  "PackageIdentifier: ${identifier}\n"
  "PackageVersion: ${quoted_version}\n"
  "DefaultLocale: en-US\n"
  "ManifestType: version\n"
  "ManifestVersion: ${manifest_version}\n")
pdfjump_write("${winget}/${identifier}.locale.en-US.yaml"
  "${schema}.defaultLocale.${manifest_version}.schema.json\n"
  "PackageIdentifier: ${identifier}\n"
  "PackageVersion: ${quoted_version}\n"
  "PackageLocale: en-US\n"
  "Publisher: ${publisher}\n"
  "PackageName: pdfjump\n"
  "PackageUrl: ${homepage}\n"
  "License: ${licence}\n"
  "ShortDescription: ${description}\n"
  "Moniker: pdfjump\n"
  "ManifestType: defaultLocale\n"
  "ManifestVersion: ${manifest_version}\n")
pdfjump_write("${winget}/${identifier}.installer.yaml"
  "${schema}.installer.${manifest_version}.schema.json\n"
  "PackageIdentifier: ${identifier}\n"
  "PackageVersion: ${quoted_version}\n"
  "InstallerType: zip\n"
  "NestedInstallerType: portable\n"
  "Installers:\n"
  "${installers}"
  "ManifestType: installer\n"
  "ManifestVersion: ${manifest_version}\n")

# Scoop.
set(scoop "{}")
foreach(field version description homepage license)
  if(field STREQUAL "version")
    set(value "${version}")
  elseif(field STREQUAL "description")
    set(value "${CPACK_PDFJUMP_DESCRIPTION}")
  elseif(field STREQUAL "homepage")
    set(value "${CPACK_PDFJUMP_HOMEPAGE}")
  else()
    set(value "${CPACK_PDFJUMP_LICENSE}")
  endif()
  pdfjump_json(value "${value}")
  string(JSON scoop SET "${scoop}" ${field} "${value}")
endforeach()
string(JSON scoop SET "${scoop}" architecture "${scoop_architectures}")
string(JSON scoop SET "${scoop}" bin "\"pdfjump.exe\"")
# The homepage names the zips of the newest release.
string(JSON scoop SET "${scoop}" checkver "{}")
pdfjump_json(homepage_json "${CPACK_PDFJUMP_HOMEPAGE}")
string(JSON scoop SET "${scoop}" checkver url "${homepage_json}")
string(JSON scoop SET "${scoop}" checkver regex
       "\"pdfjump-([\\\\d.]+)-win64\\\\.zip\"")
string(JSON scoop SET "${scoop}" autoupdate "{}")
string(JSON scoop SET "${scoop}" autoupdate architecture "${scoop_autoupdate}")
file(MAKE_DIRECTORY "${release}/scoop")
pdfjump_write("${release}/scoop/pdfjump.json" "${scoop}\n")
