# Installation and packages. `cmake --install` puts the console and the probe
# in bin, their modules and resource module in <libdir>/ravelin (the
# executables look there when the files are not beside them), the help in
# <datadir>/ravelin/help, and the daemons with their service units; CPack
# makes the Debian packages "ravelin" (component console) and "docuvaned"
# (component installation). The packaging files are under packaging/.
include(GNUInstallDirs)

# Private libraries go to the multiarch folder (lib/<triplet>/<package>),
# whatever the prefix: nothing there is for the linker cache.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(private_libdir lib/${CMAKE_LIBRARY_ARCHITECTURE})
else()
  set(private_libdir ${CMAKE_INSTALL_LIBDIR})
endif()
set(RAVELIN_MODULE_INSTALL_DIR ${private_libdir}/ravelin)
set(RAVELIN_HELP_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/ravelin/help)
set(RAVELIN_SYSTEM_UNIT_DIR "lib/systemd/system" CACHE STRING "systemd system units, below the prefix")
set(RAVELIN_USER_UNIT_DIR "lib/systemd/user" CACHE STRING "systemd user units, below the prefix")

# The executables find the installed folders relative to their own.
file(RELATIVE_PATH modules_from_bin /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${RAVELIN_MODULE_INSTALL_DIR})
file(RELATIVE_PATH help_from_bin /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${RAVELIN_HELP_INSTALL_DIR})
target_compile_definitions(KorvoObj PRIVATE RAVELIN_MODULES_FROM_BIN="${modules_from_bin}")
target_compile_definitions(RavelinData PRIVATE RAVELIN_HELP_FROM_BIN="${help_from_bin}")
set_target_properties(ravelin ravelin-probe PROPERTIES INSTALL_RPATH "$ORIGIN/${modules_from_bin}")
set_target_properties(KorvoObj RPCClientWrappers DocuvaneProto PROPERTIES INSTALL_RPATH "$ORIGIN")
# The daemons' package has its own copy of the protocol library.
set(RAVELIN_DAEMON_LIB_DIR ${private_libdir}/docuvaned)
file(RELATIVE_PATH daemon_libs_from_bin /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${RAVELIN_DAEMON_LIB_DIR})
set_target_properties(docuvaned PROPERTIES INSTALL_RPATH "$ORIGIN/${daemon_libs_from_bin}")
# Everything shipped binds its symbols at start, so that its relocations can be read-only.
foreach(shipped ravelin ravelin-probe docuvaned KorvoObj RPCClientWrappers DocuvaneProto)
  target_link_options(${shipped} PRIVATE -Wl,-z,relro,-z,now)
endforeach()

set(pkg ${PROJECT_SOURCE_DIR}/packaging)
set(gen ${CMAKE_BINARY_DIR}/packaging)
set(app_id com.veltrix.Ravelin)

# Man pages and changelogs go compressed, without a time stamp in the gzip header.
function(ravelin_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}
    COMMAND sh -c "gzip -9n -c '${source}' > '${output}'"
    DEPENDS ${source} VERBATIM)
endfunction()
foreach(page ravelin.1 ravelin-probe.1 docuvaned.8 docuvaned.conf.5)
  ravelin_gzip(${pkg}/man/${page} ${gen}/${page}.gz)
  list(APPEND packaging_outputs ${gen}/${page}.gz)
endforeach()
ravelin_gzip(${pkg}/debian/changelog ${gen}/changelog.Debian.gz)
list(APPEND packaging_outputs ${gen}/changelog.Debian.gz)

# The application icon in the theme's sizes, rendered from its SVG.
set(RAVELIN_ICON_SIZES 16 22 24 32 48 64 128 256)
add_executable(RenderIcons ${pkg}/tools/RenderIcons.cpp)
target_link_libraries(RenderIcons PRIVATE Qt6::Gui Qt6::Svg ravelin_warnings)
set_target_properties(RenderIcons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${gen})
set(icon_source ${PROJECT_SOURCE_DIR}/resources/images/100.svg)
set(icon_outputs "")
foreach(size ${RAVELIN_ICON_SIZES})
  list(APPEND icon_outputs ${gen}/icons/${size}x${size}/apps/${app_id}.png)
endforeach()
add_custom_command(OUTPUT ${icon_outputs}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:RenderIcons>
    ${icon_source} ${gen}/icons ${app_id} ${RAVELIN_ICON_SIZES}
  DEPENDS RenderIcons ${icon_source} VERBATIM)
add_custom_target(RavelinPackaging ALL DEPENDS ${packaging_outputs} ${icon_outputs})

# Component console: the package "ravelin".
install(TARGETS ravelin ravelin-probe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT console)
install(TARGETS KorvoObj RPCClientWrappers DocuvaneProto
  LIBRARY DESTINATION ${RAVELIN_MODULE_INSTALL_DIR} NAMELINK_SKIP COMPONENT console
  RUNTIME DESTINATION ${RAVELIN_MODULE_INSTALL_DIR} COMPONENT console)
install(FILES ${RAVELIN_OUTPUT_DIR}/Saxtrel.rcc DESTINATION ${RAVELIN_MODULE_INSTALL_DIR} COMPONENT console)
if(RAVELIN_HELP_FILES)
  install(FILES ${RAVELIN_HELP_FILES} DESTINATION ${RAVELIN_HELP_INSTALL_DIR} COMPONENT console)
endif()
install(FILES ${pkg}/desktop/${app_id}.desktop ${pkg}/desktop/${app_id}.TaskManager.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT console)
install(FILES ${pkg}/desktop/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT console)
foreach(size ${RAVELIN_ICON_SIZES})
  install(FILES ${gen}/icons/${size}x${size}/apps/${app_id}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT console)
endforeach()
install(FILES ${icon_source} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${app_id}.svg COMPONENT console)
install(FILES ${gen}/ravelin.1.gz ${gen}/ravelin-probe.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT console)
install(FILES ${pkg}/debian/copyright ${gen}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ravelin COMPONENT console)

# Component installation: the package "docuvaned".
install(TARGETS docuvaned RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT installation)
install(TARGETS DocuvaneProto LIBRARY DESTINATION ${RAVELIN_DAEMON_LIB_DIR} NAMELINK_SKIP COMPONENT installation)
install(FILES ${pkg}/systemd/docuvaned-server.service ${pkg}/systemd/docuvaned-station.service
  DESTINATION ${RAVELIN_SYSTEM_UNIT_DIR} COMPONENT installation)
install(FILES ${pkg}/systemd/docuvaned-user.service ${pkg}/systemd/docuvaned-user.socket
  DESTINATION ${RAVELIN_USER_UNIT_DIR} COMPONENT installation)
install(FILES ${pkg}/config/server.json ${pkg}/config/station.json DESTINATION /etc/docuvane
  COMPONENT installation)
install(DIRECTORY ${pkg}/config/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/docuvaned/examples
  COMPONENT installation)
# The user's task manager starts with the session where its service is
# installed (TryExec: and where the console is); started so, it shows no
# error box when the service cannot be reached.
set(menu_entry ${pkg}/desktop/${app_id}.TaskManager.desktop)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${menu_entry})
file(READ ${menu_entry} autostart_entry)
string(REPLACE "\nExec=ravelin " "\nExec=env RAVELIN_AUTOSTART=1 ravelin " autostart_entry "${autostart_entry}")
file(WRITE ${gen}/autostart/${app_id}.TaskManager.desktop "${autostart_entry}")
install(FILES ${gen}/autostart/${app_id}.TaskManager.desktop DESTINATION /etc/xdg/autostart COMPONENT installation)
install(FILES ${gen}/docuvaned.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT installation)
install(FILES ${gen}/docuvaned.conf.5.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5 COMPONENT installation)
install(FILES ${pkg}/debian/copyright ${gen}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/docuvaned COMPONENT installation)

# Debian packages.
set(CPACK_PACKAGE_NAME ravelin)
set(CPACK_PACKAGE_VENDOR Veltrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Ravelin maintainers <maintainers@ravelin.example>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL console installation)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://docuvane.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_CONSOLE_PACKAGE_NAME ravelin)
set(CPACK_DEBIAN_CONSOLE_PACKAGE_SECTION admin)
# Qt's SQLite driver reads the help; Qt's translations give its own dialogs
# and buttons the interface language; the browser finds servers through Avahi.
set(CPACK_DEBIAN_CONSOLE_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-translations-l10n")
set(CPACK_DEBIAN_CONSOLE_PACKAGE_RECOMMENDS "docuvaned, avahi-daemon")
# CPack indents the lines of the long description itself.
set(CPACK_DEBIAN_CONSOLE_DESCRIPTION "console of a Docuvane document-processing installation
The administrator's console of a Docuvane installation: a processing
server, its processing stations, the hot folders of its projects and the
background tasks that do the work, each with its log. It also runs as the
background task manager of a station or, in the notification area, of the
user's own computer.")
set(CPACK_DEBIAN_INSTALLATION_PACKAGE_NAME docuvaned)
set(CPACK_DEBIAN_INSTALLATION_PACKAGE_SECTION admin)
# Tesseract's library comes from dpkg-shlibdeps; its English and German
# language data, which the station loads by name, do not.
set(CPACK_DEBIAN_INSTALLATION_PACKAGE_DEPENDS "adduser, tesseract-ocr-eng, tesseract-ocr-deu")
set(CPACK_DEBIAN_INSTALLATION_DESCRIPTION "daemons of a Docuvane document-processing installation
The processing server with its hot folders and background tasks manager,
the processing station that runs the tasks (page images to PDFs, searchable
through Tesseract's text recognition, texts to UTF-8, or a command), and the
per-user background task service, as systemd services; also a workload
generator.")
set(CPACK_DEBIAN_INSTALLATION_PACKAGE_CONTROL_EXTRA ${pkg}/debian/docuvaned/postinst ${pkg}/debian/docuvaned/prerm
  ${pkg}/debian/docuvaned/postrm ${pkg}/debian/docuvaned/conffiles)
set(CPACK_DEBIAN_INSTALLATION_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
