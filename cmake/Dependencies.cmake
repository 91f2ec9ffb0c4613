# Every library the program links, found once; modules pick what they need
# through the deps:: targets.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTKMM REQUIRED IMPORTED_TARGET gtkmm-3.0)
pkg_check_modules(SOUP REQUIRED IMPORTED_TARGET libsoup-3.0)
pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
# The app draws its SVG flags through GdkPixbuf, whose loader brings librsvg
# only when a flag is shown; only the flag tests call librsvg themselves.
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(litehtml QUIET)

# Refuse a second libsoup: loading 2.4 and 3 in one process aborts it.
foreach(dir IN LISTS GTKMM_INCLUDE_DIRS SOUP_INCLUDE_DIRS)
  if(dir MATCHES "libsoup-2\\.4")
    message(FATAL_ERROR "libsoup-2.4 must not be on the include path")
  endif()
endforeach()
