# The Debian package (cpack -G DEB, run by scripts/package): what
# `cmake --install` puts under /usr, plus the package's own documents, with
# its dependencies declared. Needs data/ (APP_ID, APP_TITLE, APP_VERSION).
set(APP_PACKAGE_NAME "orvane-connect")
set(APP_MAINTAINER "${APP_TITLE} packaging <packaging@pemtra.app>" CACHE STRING
    "Maintainer of the Debian package (name <address>)")
string(TIMESTAMP APP_COPYRIGHT_YEAR "%Y" UTC)
string(TIMESTAMP APP_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

set(doc_dir "${CMAKE_BINARY_DIR}/package-doc")
configure_file("${CMAKE_SOURCE_DIR}/data/copyright.in" "${doc_dir}/copyright" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/data/changelog.in" "${doc_dir}/changelog" @ONLY)
# Debian wants it compressed to the maximum and without a time stamp.
execute_process(COMMAND gzip -9nf "${doc_dir}/changelog" RESULT_VARIABLE gzip_failed)
if(gzip_failed)
  message(FATAL_ERROR "cannot compress ${doc_dir}/changelog")
endif()
install(FILES "${doc_dir}/copyright" "${doc_dir}/changelog.gz"
        DESTINATION "share/doc/${APP_PACKAGE_NAME}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${APP_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${APP_VERSION}")
set(CPACK_PACKAGE_VENDOR "${APP_TITLE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "VPN client for the ${APP_TITLE} subscription service")
set(CPACK_PACKAGE_DESCRIPTION
    "Signs the user in to the ${APP_TITLE} account, loads the subscription's\nnodes and runs the sing-box proxy core for them; the system proxy and the\nenhanced (TUN) mode route the desktop's traffic through it.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${APP_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# Libraries from what the programs link (libappcore.so lies in the
# package's own folder); programs and settings the app runs or reads, and
# libcrypto, which the app opens when it first needs it instead of linking.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${BUNDLE_DIR}/lib")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libssl3, gsettings-desktop-schemas, procps, libcap2-bin, pkexec | policykit-1, dbus-user-session | default-dbus-session-bus | dbus-session-bus")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
