# Installing the program like any desktop program: /usr/bin/tagprint with its menu entry, icons,
# AppStream metainfo and manual page, packed into a .deb by CPack (`cpack -G DEB` in the build
# folder, or `scripts/build.sh package`).

include(GNUInstallDirs)

# The name under which the desktop knows the program: menu entry, metainfo and the running
# window all carry it.
set(TAGPRINT_APP_ID example.bramblewick.tagprint)
target_compile_definitions(${TAGPRINT_GUI_TARGET} PRIVATE TAGPRINT_APP_ID="${TAGPRINT_APP_ID}")

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS tagprint RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The parts the program loads on demand, private to it (see CMakeLists.txt).
if(TARGET tagprint-gui)
  install(TARGETS tagprint-files tagprint-gui tagprint-pdf LIBRARY DESTINATION ${TAGPRINT_PARTS_DIR})
endif()

if(WIN32 OR APPLE)
  return()
endif()

# As every program of the system: relocations read-only once loaded, and a stripped package
# binary also loses the compiler's notes, which only make it bigger.
target_link_options(tagprint PRIVATE LINKER:-z,relro LINKER:-z,now)
set(tagprint_binaries ${CMAKE_INSTALL_BINDIR}/tagprint)
if(TARGET tagprint-gui)
  foreach(part tagprint-files tagprint-gui tagprint-pdf)
    target_link_options(${part} PRIVATE LINKER:-z,relro LINKER:-z,now)
    list(APPEND tagprint_binaries ${TAGPRINT_PARTS_DIR}/${part}.so)
  endforeach()
endif()
if(CMAKE_OBJCOPY)
  foreach(binary ${tagprint_binaries})
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${binary}\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endforeach()
endif()

# Dates in the package (changelog, release in the metainfo) are those of the last commit, so
# that two builds of one commit make the same files.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP TAGPRINT_RELEASE_DATE "%Y-%m-%d" UTC)
  string(TIMESTAMP TAGPRINT_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                    OUTPUT_VARIABLE tagprint_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
  endif()
  # string(TIMESTAMP) reads the variable; it is set only while the dates are taken.
  if(tagprint_epoch)
    set(ENV{SOURCE_DATE_EPOCH} ${tagprint_epoch})
  endif()
  string(TIMESTAMP TAGPRINT_RELEASE_DATE "%Y-%m-%d" UTC)
  string(TIMESTAMP TAGPRINT_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  unset(ENV{SOURCE_DATE_EPOCH})
endif()

set(TAGPRINT_MAINTAINER "tagprint developers <dev@tagprint.example>")
set(pkg ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(out ${CMAKE_CURRENT_BINARY_DIR}/packaging)

# Menu entry and metainfo.
configure_file(${pkg}/tagprint.desktop ${out}/${TAGPRINT_APP_ID}.desktop COPYONLY)
configure_file(${pkg}/tagprint.metainfo.xml.in ${out}/${TAGPRINT_APP_ID}.metainfo.xml @ONLY)
install(FILES ${out}/${TAGPRINT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${out}/${TAGPRINT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons in the hicolor theme, scaled from the program's picture by a small Qt tool at build
# time. The picture is 64 pixels square; larger icons would only be blurred copies of it.
add_executable(iconscale ${pkg}/iconscale.cpp)
target_link_libraries(iconscale PRIVATE Qt6::Gui)
set(picture ${CMAKE_CURRENT_SOURCE_DIR}/src/window/resources/tagprint.png)
set(icons)
foreach(size 16 22 24 32 48 64)
  set(icon ${out}/icons/${size}x${size}/tagprint.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/icons/${size}x${size}
    COMMAND iconscale ${picture} ${size} ${icon}
    DEPENDS iconscale ${picture}
    COMMENT "Icon ${size}x${size}"
    VERBATIM)
  list(APPEND icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual page and changelog, compressed without a name or time stamp in the gzip header.
configure_file(${pkg}/tagprint.1.in ${out}/tagprint.1 @ONLY)
configure_file(${pkg}/changelog.in ${out}/changelog @ONLY)
foreach(doc tagprint.1 changelog)
  add_custom_command(
    OUTPUT ${out}/${doc}.gz
    COMMAND ${CMAKE_COMMAND} -DIN=${out}/${doc} -DOUT=${out}/${doc}.gz -P ${pkg}/gzip.cmake
    DEPENDS ${out}/${doc} ${pkg}/gzip.cmake
    VERBATIM)
endforeach()
add_custom_target(desktop_files ALL DEPENDS ${icons} ${out}/tagprint.1.gz ${out}/changelog.gz)
install(FILES ${out}/tagprint.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${out}/changelog.gz ${pkg}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The .deb. Libraries come from dpkg-shlibdeps; the rest the binary does not show: the
# window's font file, the default family of the words on tags, and a print system to print on
# (the Qt print dialog and the PDF queue).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tagprint)
set(CPACK_PACKAGE_VENDOR "Bramblewick, Inc.")
set(CPACK_PACKAGE_CONTACT "${TAGPRINT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prints sheets of gift-tag and hang-tag outlines on card")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "A desktop utility for crafters. Pick the printer and paper, a tag size in\n"
  "sixteenths of an inch, one of ten outline kinds, a pen colour and a punch\n"
  "hole; the window shows how many tags fit, and every Print fills one sheet\n"
  "with a grid of identical outlines. With --print it prints one sheet, or\n"
  "writes it into a PDF, SVG or DXF file, without a display.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${TAGPRINT_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://bramblewick.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wine, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, printer-driver-cups-pdf")
include(CPack)
