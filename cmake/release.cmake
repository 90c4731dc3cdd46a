# The release: a version resource and a manifest in each Windows program, and
# a zip per architecture with both programs, the README and the licence. The
# version comes from project(VERSION) alone. On Linux, a Debian package.

# The licence's name and holder, as LICENSE states them, for the package
# metadata.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE pdfjump_licence_lines)
list(GET pdfjump_licence_lines 0 pdfjump_licence)
string(REGEX REPLACE " License$" "" pdfjump_licence "${pdfjump_licence}")
list(FILTER pdfjump_licence_lines INCLUDE REGEX "^Copyright \\(c\\) ")
string(REGEX REPLACE "^Copyright \\(c\\) " "" pdfjump_copyright
                     "${pdfjump_licence_lines}")

if(WIN32 AND pdfjump_can_build)
  enable_language(RC)
  set(pdfjump_manifest ${PROJECT_SOURCE_DIR}/src/win32/pdfjump.manifest)
  if(MSVC)
    # The MSVC linker writes the manifest itself and merges this one in.
    set(pdfjump_manifest_resource "")
  else()
    # 1: the manifest the loader reads for an .exe; 24: RT_MANIFEST.
    set(pdfjump_manifest_resource "1 24 \"${pdfjump_manifest}\"")
  endif()
  foreach(pdfjump_name pdfjump pdfjump-earlier)
    if(pdfjump_name STREQUAL "pdfjump")
      set(pdfjump_description
          "Opens a PDF document in its viewer at a page or destination")
    else()
      set(pdfjump_description
          "Opens a PDF document in its viewer at a page or destination (earlier release)")
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/src/win32/pdfjump.rc.in
                   ${PROJECT_BINARY_DIR}/${pdfjump_name}.rc @ONLY)
    target_sources(${pdfjump_name} PRIVATE
                   ${PROJECT_BINARY_DIR}/${pdfjump_name}.rc)
    if(MSVC)
      target_sources(${pdfjump_name} PRIVATE ${pdfjump_manifest})
    endif()
    set_property(SOURCE ${PROJECT_BINARY_DIR}/${pdfjump_name}.rc APPEND
                 PROPERTY OBJECT_DEPENDS ${pdfjump_manifest})
  endforeach()

  install(TARGETS pdfjump pdfjump-earlier RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
          DESTINATION .)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(pdfjump_arch win64)
  else()
    set(pdfjump_arch win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME pdfjump)
  set(CPACK_PACKAGE_VENDOR "the pdfjump developers")
  set(CPACK_PACKAGE_FILE_NAME pdfjump-${PROJECT_VERSION}-${pdfjump_arch})
  # Unpacked, the files sit in one folder of that name, ready for PATH.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

  # The winget and Scoop manifests, written from the zips as CPack makes
  # them; the release folder gathers both architectures' zips and the
  # manifests that describe them, ready to publish.
  # {version} stands for the version, so that the cached address follows
  # a new one.
  set(PDFJUMP_RELEASE_URL
      "${PROJECT_HOMEPAGE_URL}/releases/download/v{version}"
      CACHE STRING "Where a release's zips are published ({version}: its version)")
  set(PDFJUMP_RELEASE_DIR "${PROJECT_BINARY_DIR}/release"
      CACHE PATH "Where the release's zips and manifests are gathered")
  set(CPACK_PDFJUMP_RELEASE_URL "${PDFJUMP_RELEASE_URL}")
  set(CPACK_PDFJUMP_RELEASE_DIR "${PDFJUMP_RELEASE_DIR}")
  set(CPACK_PDFJUMP_DESCRIPTION "${PROJECT_DESCRIPTION}")
  set(CPACK_PDFJUMP_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
  set(CPACK_PDFJUMP_LICENSE "${pdfjump_licence}")
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/manifests.cmake)
  include(CPack)
elseif(pdfjump_can_build)
  include(cmake/debian.cmake)
endif()
