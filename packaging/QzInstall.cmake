# Where the installed driver lives, and the helpers a folder calls to install its parts.
#
# Three install components, one Debian package each:
#   qzdriver               filter, PPDs, plug-in bundles, the platform library, the settings tool
#   qzdriver-dialog        the Qt parts: the qzprint program and its .desktop file
#   qzdriver-printer-app   qz-printer-app, its systemd service (printerapp/CMakeLists.txt)
#
# A folder that builds a plug-in bundle installs it with
#   qz_install_plugin_bundle(<module target> [BUNDLE_DIR <folder>] [COMPONENT <component>])
# BUNDLE_DIR is the bundle folder in the build tree (default: the target's
# LIBRARY_OUTPUT_DIRECTORY, which must end in ".plugin"); the module and everything else in that
# folder (Info.json, Resources/) go to ${QZ_INSTALL_PLUGINDIR}/<name>.plugin/.
#
# A folder that builds a program of the print dialog installs it with
#   qz_install_dialog_program(<target> [DESKTOP_FILE <file>...] [MANPAGE <file.1>])
# into bin/ (component qzdriver-dialog), its .desktop files into share/applications/ and its
# manual page (which Debian asks of every program) into share/man/man1/.
#
# Both point the installed file at the platform library in its private folder (RPATH). A
# `Features` or `Account` bundle module, or a `qzprint` program, whose folder does not call
# these is found and installed when the packaging is set up (packaging/CMakeLists.txt), with
# qzprint*.desktop and qzprint.1 from the program's source folder when they are there.
include_guard(GLOBAL)
include(GNUInstallDirs)

# Relative to the prefix (/usr by default, see the top CMakeLists.txt).
set(QZ_INSTALL_FILTERDIR lib/cups/filter)
set(QZ_INSTALL_PPDDIR share/ppd/qz)
set(QZ_INSTALL_PLUGINDIR lib/qz/plugins)
# Nothing outside the driver links the platform library: a private folder, not the library path.
set(QZ_INSTALL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/qz)
# Absolute forms, for programs that look for installed parts.
set(QZ_INSTALL_FULL_PLUGINDIR ${CMAKE_INSTALL_PREFIX}/${QZ_INSTALL_PLUGINDIR})
set(QZ_INSTALL_FULL_PRIVATE_LIBDIR ${CMAKE_INSTALL_PREFIX}/${QZ_INSTALL_PRIVATE_LIBDIR})

set(QZ_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QZ_PACKAGE_RELEASE 1)
set(QZ_PACKAGE_VERSION ${PROJECT_VERSION}-${QZ_PACKAGE_RELEASE})
set(QZ_COMPONENT_DRIVER qzdriver)
set(QZ_COMPONENT_DIALOG qzdriver-dialog)
set(QZ_COMPONENT_PRINTER_APP qzdriver-printer-app)
# systemd units go to /lib on Debian 12 (merged /usr or not).
set(QZ_INSTALL_SYSTEMDUNITDIR /lib/systemd/system)

# The file installed into `destination` (relative to the prefix) finds the platform library
# through its RPATH, relative to its own folder so the tree can move as a whole.
function(qz_use_private_libs target destination)
  file(RELATIVE_PATH path /${destination} /${QZ_INSTALL_PRIVATE_LIBDIR})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "\$ORIGIN/${path}")
endfunction()

function(qz_install_plugin_bundle target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "BUNDLE_DIR;COMPONENT" "")
  get_property(done GLOBAL PROPERTY QZ_INSTALLED_PARTS)
  if(target IN_LIST done)
    return()
  endif()
  if(NOT arg_BUNDLE_DIR)
    get_target_property(arg_BUNDLE_DIR ${target} LIBRARY_OUTPUT_DIRECTORY)
  endif()
  if(NOT arg_BUNDLE_DIR MATCHES "\\.plugin$")
    message(FATAL_ERROR "qz_install_plugin_bundle(${target}): no bundle folder (<name>.plugin)")
  endif()
  if(NOT arg_COMPONENT)
    set(arg_COMPONENT ${QZ_COMPONENT_DRIVER})
  endif()
  get_filename_component(bundle ${arg_BUNDLE_DIR} NAME)
  set(destination ${QZ_INSTALL_PLUGINDIR}/${bundle})
  qz_use_private_libs(${target} ${destination})
  install(TARGETS ${target} LIBRARY DESTINATION ${destination} COMPONENT ${arg_COMPONENT})
  # The rest of the bundle as built; the module comes from the rule above (its RPATH set).
  install(DIRECTORY ${arg_BUNDLE_DIR}/ DESTINATION ${destination} COMPONENT ${arg_COMPONENT}
    PATTERN "*.so" EXCLUDE)
  set_property(GLOBAL APPEND PROPERTY QZ_INSTALLED_PARTS ${target})
  set_property(GLOBAL APPEND PROPERTY QZ_INSTALLED_COMPONENTS ${arg_COMPONENT})
endfunction()

function(qz_install_dialog_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "MANPAGE" "DESKTOP_FILE")
  get_property(done GLOBAL PROPERTY QZ_INSTALLED_PARTS)
  if(target IN_LIST done)
    return()
  endif()
  qz_use_private_libs(${target} ${CMAKE_INSTALL_BINDIR})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT ${QZ_COMPONENT_DIALOG})
  if(arg_DESKTOP_FILE)
    install(FILES ${arg_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
      COMPONENT ${QZ_COMPONENT_DIALOG})
  endif()
  if(arg_MANPAGE)
    qz_install_manpage(${arg_MANPAGE} ${QZ_COMPONENT_DIALOG})
  endif()
  set_property(GLOBAL APPEND PROPERTY QZ_INSTALLED_PARTS ${target})
  set_property(GLOBAL APPEND PROPERTY QZ_INSTALLED_COMPONENTS ${QZ_COMPONENT_DIALOG})
endfunction()

# A manual page, compressed the way Debian wants it (gzip -9n: no name, no time stamp).
function(qz_install_manpage page component)
  get_filename_component(name ${page} NAME)
  string(REGEX MATCH "[0-9]$" section ${name})
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${gz} COMMAND gzip -9nc ${page} > ${gz} DEPENDS ${page} VERBATIM)
  string(MAKE_C_IDENTIFIER "qz_man_${name}" manTarget)
  add_custom_target(${manTarget} ALL DEPENDS ${gz})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()
