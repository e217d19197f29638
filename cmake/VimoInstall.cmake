# The installed layout, which the build tree mirrors: the programs in <prefix>/bin, their help
# pages in <prefix>/share/vimo/help (and <build>/bin, <build>/share/vimo/help), the desktop entry
# and the icons in share/applications and share/icons/hicolor. Included before src/, because
# src/support compiles in VIMO_HELP_RELATIVE_DIR; vimo_add_install_rules() comes after it.
include(GNUInstallDirs)

# The programs find their pages relative to their own folder, and the build tree has the same
# relation, so both folders must be relative to the prefix and keep the pages inside it.
foreach(dir BINDIR DATADIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    message(FATAL_ERROR
            "CMAKE_INSTALL_${dir} is the absolute path '${CMAKE_INSTALL_${dir}}': VIMO's "
            "programs find their help pages relative to their own folder, so give it relative "
            "to the install prefix (the default is relative).")
  endif()
endforeach()
file(RELATIVE_PATH VIMO_HELP_RELATIVE_DIR "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${CMAKE_INSTALL_DATADIR}/vimo/help")
# The build tree keeps its programs in <build>/bin whatever CMAKE_INSTALL_BINDIR says, so its
# help folder is where the relative path leads from there; it must stay inside the build tree.
cmake_path(ABSOLUTE_PATH VIMO_HELP_RELATIVE_DIR BASE_DIRECTORY "${CMAKE_BINARY_DIR}/bin"
           NORMALIZE OUTPUT_VARIABLE VIMO_BUILD_HELP_DIR)
cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${VIMO_BUILD_HELP_DIR}" NORMALIZE help_in_build_tree)
if(NOT help_in_build_tree)
  message(FATAL_ERROR
          "CMAKE_INSTALL_BINDIR '${CMAKE_INSTALL_BINDIR}' and CMAKE_INSTALL_DATADIR "
          "'${CMAKE_INSTALL_DATADIR}' put the help pages at '${VIMO_HELP_RELATIVE_DIR}' from "
          "the programs, which leads out of the build tree from its bin folder, so the build "
          "tree cannot mirror the installed layout; give CMAKE_INSTALL_BINDIR the depth of "
          "CMAKE_INSTALL_DATADIR (as bin and share have).")
endif()

# The build copies the help pages on every build, adding, changing and removing files, so a
# program run from the build tree always finds the current pages.
add_custom_target(vimo_help_pages ALL
                  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/resources/help
                          -DDESTINATION=${VIMO_BUILD_HELP_DIR}
                          -P ${CMAKE_CURRENT_LIST_DIR}/VimoMirrorFolder.cmake
                  COMMENT "Copying the help pages to ${VIMO_BUILD_HELP_DIR}" VERBATIM)

set(VIMO_ICON_SIZES 16 24 32 48 64 128 256)

# vimo_add_install_rules(PROGRAMS target...)
# Installs the programs, the help pages, the desktop entry and the icons (the PNGs rendered from
# packaging/vimo.svg at build time), makes the programs depend on the help pages, and sets up
# `cpack -G DEB`. Nothing else is installed.
macro(vimo_add_install_rules)
  cmake_parse_arguments(VIMO_INSTALL "" "" "PROGRAMS" ${ARGN})
  foreach(program IN LISTS VIMO_INSTALL_PROGRAMS)
    add_dependencies(${program} vimo_help_pages)
  endforeach()
  install(TARGETS ${VIMO_INSTALL_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${VIMO_BUILD_HELP_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vimo/help)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/vimo.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

  set(icon_source ${PROJECT_SOURCE_DIR}/packaging/vimo.svg)
  set(icon_dir ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${icon_source} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  find_package(Qt6 REQUIRED COMPONENTS Gui Svg)
  add_executable(vimo_render_icon ${PROJECT_SOURCE_DIR}/packaging/render_icon.cpp)
  target_link_libraries(vimo_render_icon PRIVATE Qt6::Gui Qt6::Svg vimo_warnings)
  set_target_properties(vimo_render_icon PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                    ${CMAKE_BINARY_DIR}/packaging)
  # A tool of the build, not part of the program: the sanitizer presets leave it uninstrumented,
  # as Qt is, so it runs at build time without their reports about Qt.
  target_compile_options(vimo_render_icon PRIVATE -fno-sanitize=all)
  target_link_options(vimo_render_icon PRIVATE -fno-sanitize=all)
  set(icon_arguments "")
  set(icon_pngs "")
  foreach(size IN LISTS VIMO_ICON_SIZES)
    set(png ${icon_dir}/${size}x${size}/apps/vimo.png)
    list(APPEND icon_arguments ${size} ${png})
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  string(JOIN " " icon_sizes_text ${VIMO_ICON_SIZES})
  add_custom_command(OUTPUT ${icon_pngs}
                     COMMAND vimo_render_icon ${icon_source} ${icon_arguments}
                     DEPENDS vimo_render_icon ${icon_source}
                     COMMENT "Rendering the icon at ${icon_sizes_text} pixels" VERBATIM)
  add_custom_target(vimo_icons ALL DEPENDS ${icon_pngs})

  set(CPACK_PACKAGE_NAME vimo)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_VENDOR "VIMO developers")
  set(CPACK_PACKAGE_CONTACT "VIMO developers <vimo@localhost>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "Live monitor-and-control panel for programs running on microcontrollers")
  # One line of the package's description each, as dpkg shows them.
  string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
         "Sliders and on/off buttons bound to variables in target memory, written before"
         "the target runs and read back when it halts or while it runs. Holds the desktop"
         "program vimo, the headless vimo-cli, their help pages and zeph-sim, a serial"
         "monitor on a pseudo-terminal for trying remote mode without hardware.")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  # The run-time libraries the programs link, as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  include(CPack)
endmacro()
