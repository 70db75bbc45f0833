# Install layout (cmake --install) and the Debian package (cpack -G DEB).
#
#   bin/skravel                                   the program; works in the current directory
#   bin/skravel-launcher                          menu entry: enters the per-user data directory
#   share/skravel/help/                           help pages, found as <bin>/../share/skravel/help
#   share/applications/skravel.desktop
#   share/metainfo/org.skravel.skravel.metainfo.xml
#   share/icons/hicolor/{16x16,32x32,48x48,scalable}/apps/skravel.{png,svg}
#   share/man/man1/skravel.1.gz, skravel-launcher.1.gz
#   share/doc/skravel/copyright, changelog.gz    licence (machine-readable) and history
#
# The program finds its help relative to its own location, so bin/ and share/
# are fixed names here, not GNUInstallDirs variables.

set(SKRAVEL_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(SKRAVEL_HELP_DIR ${CMAKE_SOURCE_DIR}/src/resources/help)
set(SKRAVEL_ICON_DIR ${CMAKE_SOURCE_DIR}/src/resources/icons)

install(TARGETS skravel RUNTIME DESTINATION bin)
install(PROGRAMS ${SKRAVEL_PACKAGING_DIR}/skravel-launcher DESTINATION bin)
install(FILES ${SKRAVEL_PACKAGING_DIR}/skravel.desktop DESTINATION share/applications)
install(FILES ${SKRAVEL_PACKAGING_DIR}/org.skravel.skravel.metainfo.xml DESTINATION share/metainfo)

# The help directory is copied as it stands at install time.
if(IS_DIRECTORY ${SKRAVEL_HELP_DIR})
  install(DIRECTORY ${SKRAVEL_HELP_DIR}/ DESTINATION share/skravel/help)
endif()

# Icons: every PNG of the icon directory goes to the hicolor size its header
# states (16, 32 and 48 pixels square), the SVG drawing to scalable/.
file(GLOB skravel_icon_pngs CONFIGURE_DEPENDS ${SKRAVEL_ICON_DIR}/*.png)
foreach(png IN LISTS skravel_icon_pngs)
  # PNG: 8-byte signature, IHDR chunk length and type, then width and height as 32-bit big-endian.
  file(READ ${png} ihdr OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${ihdr}" 0 8 width_hex)
  string(SUBSTRING "${ihdr}" 8 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  if(width EQUAL height AND width MATCHES "^(16|32|48)$")
    install(FILES ${png} DESTINATION share/icons/hicolor/${width}x${width}/apps RENAME skravel.png)
  endif()
endforeach()
file(GLOB skravel_icon_svgs CONFIGURE_DEPENDS ${SKRAVEL_ICON_DIR}/skravel.svg ${SKRAVEL_PACKAGING_DIR}/skravel.svg)
list(LENGTH skravel_icon_svgs svg_count)
if(svg_count GREATER 0)
  list(GET skravel_icon_svgs 0 svg)
  install(FILES ${svg} DESTINATION share/icons/hicolor/scalable/apps RENAME skravel.svg)
endif()

# skravel_install_gz(TARGET FILE DESTINATION [ALSO_AS NAME]): packaging/FILE compressed
# as Debian keeps such files (gzip -9n: no name or time inside, the same bytes each
# build) by the custom target TARGET, installed to DESTINATION as FILE.gz and, with
# ALSO_AS, once more under NAME.
find_program(SKRAVEL_GZIP gzip REQUIRED)
function(skravel_install_gz target file destination)
  cmake_parse_arguments(G "" "ALSO_AS" "" ${ARGN})
  set(copy ${CMAKE_BINARY_DIR}/packaging/${file})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${SKRAVEL_PACKAGING_DIR}/${file} ${copy}
    COMMAND ${SKRAVEL_GZIP} -9nf ${copy}
    DEPENDS ${SKRAVEL_PACKAGING_DIR}/${file}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${destination})
  if(G_ALSO_AS)
    install(FILES ${copy}.gz DESTINATION ${destination} RENAME ${G_ALSO_AS})
  endif()
endfunction()

# The manual page; the launcher shares it.
skravel_install_gz(skravel_man skravel.1 share/man/man1 ALSO_AS skravel-launcher.1.gz)

# The licence in Debian's machine-readable form and the history, compressed as
# Debian keeps a native package's changelog.
install(FILES ${SKRAVEL_PACKAGING_DIR}/copyright DESTINATION share/doc/skravel)
skravel_install_gz(skravel_changelog changelog share/doc/skravel)

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
