# Debian package: skravel_<version>_amd64.deb, installed under /usr.
# The library dependencies come from dpkg-shlibdeps; added by hand are what the
# program needs at run time without linking it: the fonts the act is designed
# for (Liberation, metric-compatible with Courier New, Arial and Arial Narrow)
# Qt's window-system plugins (only recommended by libqt6gui6) and Qt's Russian
# catalogues, which the program loads for Qt's own dialogs and menus.
# There are no maintainer scripts: dpkg's triggers refresh the menu and icon
# caches, and removal leaves nothing behind but the users' own data directories.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skravel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "skravel developers <skravel@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "scrap-metal acceptance acts for a weighing office")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"The operator of a scrap-metal yard's weighing office fills in the acceptance
act of each delivery (supplier, contract, vehicle, up to five rows of scrap
grade, gross and tare weight and contamination); the program numbers and dates
the act, computes the net weights, shows the act and prints two copies on one
A4 sheet. Acts can be saved to files and restored. The settings and the lists
are kept in Windows-1251 INI files compatible with the Windows version.
Every act prepared, printed, saved or imported is kept in the act register
skravel.db (SQLite, entries only added, each sealed by SHA-256 over the one
before); \"skravel register\" exports it as CSV, sums it up, verifies its
seals and imports act files, without a display.
The user interface is in Russian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libpq5 is opened at run time (on the first use of a shared register), so that
# dpkg-shlibdeps does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-qpa-plugins, qt6-translations-l10n, libpq5")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")

include(CPack)
