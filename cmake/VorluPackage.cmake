# The Debian package of the two programs: scripts/package builds it with `cpack -G DEB`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorlu-secretaria)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VORLU_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORLU_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "patient registration for the reception of a nutrition practice")
set(CPACK_PACKAGE_DESCRIPTION "Vorlu Secretária is the secretary's module of the Vorlu system for nutrition
practices: a receptionist registers patients with their personal, contact and
administrative data and a photo, and finds them by name or code. The
workstations share a Firebird 3 database, on a server or, for a single
workstation, in a local file opened by the embedded engine. vorlu-db creates,
fills and checks that database.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VORLU_REPOSITORY_URL}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # vorlu-secretaria_<version>_<arch>.deb
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
# The libraries the binaries link, found by dpkg-shlibdeps; among them libqt6gui6, which on
# Debian 12 also holds the X11 platform plugin (libqxcb.so).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program loads at run time, which dpkg-shlibdeps cannot see: the Firebird client
# library, the embedded engine behind it, and Qt's own Brazilian Portuguese texts (the buttons
# of message boxes and file dialogs).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfbclient2, firebird3.0-server-core, qt6-translations-l10n")
# The fonts the program substitutes for the ones its windows were drawn with.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server")
include(CPack)
