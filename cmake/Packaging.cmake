# `cmake --install` layout and the Debian packages: tovalo2-doriradu (the server without
# windows, as the service runs it), tovalo2-doriradu-console (the Doriradu with its
# operator's windows), tovalo2 (client) and tovalo2-manager (Manager). Rules apply only to
# targets that exist, so they wait until the whole tree is read.
# Packages install into /usr, and so does `cmake --install` unless told otherwise; the
# unit names the programs by the prefix the build was configured with. Stage an install
# elsewhere with DESTDIR: the logrotate snippet goes to /etc.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install prefix" FORCE)
endif()
include(GNUInstallDirs)

set(TOVALO2_PACKAGE_MAINTAINER "Tovalo2 Maintainers <packages@tovalo2.example.org>" CACHE STRING
    "Maintainer of the Debian packages, as \"Name <address>\"")

set(TOVALO2_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR}/../install)
cmake_path(NORMAL_PATH TOVALO2_PACKAGING_DIR)

# The copyright file and the changelog every package carries in its documentation folder.
function(tovalo_package_documents component package)
  set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
  install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION ${doc} COMPONENT ${component})
  install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${doc}
          COMPONENT ${component})
endfunction()

# A manual page made from the program's --help and --version while the packages are made
# (never by a build, so the tests never wait for it), compressed as Debian wants it.
function(tovalo_manual_page target component summary)
  set(page ${CMAKE_BINARY_DIR}/packaging/man/${target}.1)
  install(CODE "
    if(NOT EXISTS \"${TOVALO2_HELP2MAN}\")
      message(FATAL_ERROR \"help2man is needed for the manual pages (scripts/install-deps.sh)\")
    endif()
    file(MAKE_DIRECTORY \"${CMAKE_BINARY_DIR}/packaging/man\")
    execute_process(
      COMMAND \"${CMAKE_COMMAND}\" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
              \"${TOVALO2_HELP2MAN}\" --no-info --section 1 --name \"${summary}\"
              --output \"${page}\" \"$<TARGET_FILE:${target}>\"
      RESULT_VARIABLE made)
    if(NOT made EQUAL 0)
      message(FATAL_ERROR \"help2man could not make the manual page of ${target}\")
    endif()
    execute_process(COMMAND gzip -9nf \"${page}\" RESULT_VARIABLE zipped)
    if(NOT zipped EQUAL 0)
      message(FATAL_ERROR \"gzip could not compress ${page}\")
    endif()
  " COMPONENT ${component})
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()

function(tovalo_packaging_rules)
  set(share ${TOVALO2_PACKAGING_DIR}/share)
  set(systemd ${TOVALO2_PACKAGING_DIR}/systemd)
  set(debian ${TOVALO2_PACKAGING_DIR}/debian)
  set(components "")
  find_program(TOVALO2_HELP2MAN help2man)

  configure_file(${debian}/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
  configure_file(${debian}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
  # Debian wants it compressed without a time stamp, so each build makes the same bytes.
  execute_process(COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/packaging/changelog
                  OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                  COMMAND_ERROR_IS_FATAL ANY)

  # The server as the service runs it: the program without windows, its unit, service
  # user, log rotation and first config.tvl. Nothing in it needs a display or a font.
  if(TARGET tovalo2-doriradud)
    list(APPEND components server)
    set(TOVALO2_BIN_DIR ${CMAKE_INSTALL_FULL_BINDIR})
    set(TOVALO2_SEED_CONFIG ${CMAKE_INSTALL_FULL_DATADIR}/tovalo2/config.tvl)
    set(TOVALO2_DOC_DIR ${CMAKE_INSTALL_FULL_DATAROOTDIR}/doc/tovalo2-doriradu)
    configure_file(${systemd}/tovalo2-doriradu.service.in
                   ${CMAKE_BINARY_DIR}/packaging/tovalo2-doriradu.service @ONLY)
    install(TARGETS tovalo2-doriradud RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
    install(FILES ${CMAKE_BINARY_DIR}/bin/config.tvl
            DESTINATION ${CMAKE_INSTALL_DATADIR}/tovalo2 COMPONENT server)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/tovalo2-doriradu.service
            DESTINATION lib/systemd/system COMPONENT server)
    install(FILES ${systemd}/tovalo2-doriradu.sysusers DESTINATION lib/sysusers.d
            RENAME tovalo2-doriradu.conf COMPONENT server)
    install(FILES ${systemd}/tovalo2-doriradu.logrotate DESTINATION /etc/logrotate.d
            RENAME tovalo2-doriradu COMPONENT server)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/bin/Tovalo2-Install-Admin.pdf
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tovalo2-doriradu COMPONENT server)
    tovalo_package_documents(server tovalo2-doriradu)
    tovalo_manual_page(tovalo2-doriradud server "Tovalo2 Doriradu message server without windows")
  endif()

  # The Doriradu with its operator's windows (it still runs headless when asked).
  if(TARGET tovalo2-doriradu)
    list(APPEND components console)
    install(TARGETS tovalo2-doriradu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
            COMPONENT console)
    tovalo_package_documents(console tovalo2-doriradu-console)
    tovalo_manual_page(tovalo2-doriradu console "Tovalo2 Doriradu message server with windows")
  endif()

  # The client with its pop-up library and reviver, its menu entry and icon.
  if(TARGET tovalo2)
    list(APPEND components client)
    install(TARGETS tovalo2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
    tovalo_manual_page(tovalo2 client "Tovalo2 office messaging client")
    if(TARGET OrvoPopUp)
      # A library is read, never run: no execute bit, as Debian wants it.
      install(TARGETS OrvoPopUp LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tovalo2
              PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
              NAMELINK_SKIP COMPONENT client)
      # The client finds its pop-up library beside itself (build/bin and every folder that
      # is copied from it) or, installed, in its private folder; nothing else, so no folder
      # it is started from is searched. Built with these very entries, so that no install
      # step rewrites (and no build pads) them.
      set_target_properties(tovalo2 PROPERTIES
        BUILD_WITH_INSTALL_RPATH ON
        INSTALL_RPATH "$ORIGIN;$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/tovalo2")
    endif()
    if(TARGET client-reviver)
      install(TARGETS client-reviver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
      tovalo_manual_page(client-reviver client "start the Tovalo2 client again once it has ended")
    endif()
    install(FILES ${share}/tovalo2.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
            COMPONENT client)
    install(FILES ${CMAKE_BINARY_DIR}/bin/Tovalo2-Usage.pdf
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tovalo2 COMPONENT client)
    install(FILES ${share}/tovalo2.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT client)
    tovalo_package_documents(client tovalo2)
  endif()

  # The Manager, its menu entry and icon (a file of its own, so both packages install).
  if(TARGET tovalo2-manager)
    list(APPEND components manager)
    install(TARGETS tovalo2-manager RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
            COMPONENT manager)
    install(FILES ${share}/tovalo2-manager.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT manager)
    install(FILES ${share}/tovalo2.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME tovalo2-manager.svg COMPONENT manager)
    install(FILES ${CMAKE_BINARY_DIR}/bin/Tovalo2-Usage.pdf
                  ${CMAKE_BINARY_DIR}/bin/Tovalo2-Install-Admin.pdf
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tovalo2-manager COMPONENT manager)
    tovalo_package_documents(manager tovalo2-manager)
    tovalo_manual_page(tovalo2-manager manager "Tovalo2 Manager, the Doriradu's administration")
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME tovalo2)
  set(CPACK_PACKAGE_VENDOR "Tovalo2")
  set(CPACK_PACKAGE_CONTACT "${TOVALO2_PACKAGE_MAINTAINER}")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_HOMEPAGE_URL "${TOVALO2_WEB_PAGE}")
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL ${components})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SOURCE tovalo2)
  set(CPACK_DEBIAN_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_STRIP_FILES ON)
  # Each package's own synopsis is the first line of its description.
  set(CPACK_DEBIAN_SERVER_PACKAGE_NAME tovalo2-doriradu)
  string(CONCAT CPACK_DEBIAN_SERVER_DESCRIPTION
      "office messaging server of Tovalo2 (service)\n"
      "The Doriradu keeps the office's users and passes their messages on. This\n"
      "package runs it without windows under systemd as the user tovalo2, with\n"
      "its data in /var/lib/tovalo2-doriradu. It needs no display and no font.")
  # deb-systemd-helper and deb-systemd-invoke; systemd-sysusers for the service user.
  set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS
      "init-system-helpers (>= 1.54~), systemd | systemd-standalone-sysusers | systemd-sysusers")
  set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS "logrotate")
  set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
      ${systemd}/postinst ${systemd}/prerm ${systemd}/postrm ${systemd}/conffiles)

  # The windows are laid out for the metrics of these fonts.
  set(CPACK_DEBIAN_CONSOLE_PACKAGE_NAME tovalo2-doriradu-console)
  string(CONCAT CPACK_DEBIAN_CONSOLE_DESCRIPTION
      "office messaging server of Tovalo2 with its operator's windows\n"
      "The Doriradu with its main window, splash and dialogs, for an operator at\n"
      "the server's desktop. It still runs without windows when asked\n"
      "(--headless); the service itself comes with tovalo2-doriradu.")
  set(CPACK_DEBIAN_CONSOLE_PACKAGE_DEPENDS "fonts-liberation2")
  set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME tovalo2)
  string(CONCAT CPACK_DEBIAN_CLIENT_DESCRIPTION
      "office messaging client of Tovalo2\n"
      "The tray client shows the office's messages as banners across the top of\n"
      "the screen, keeps an inbox and sends messages now or later.")
  set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "fonts-liberation2")
  # The tones play through Qt Multimedia (found by the shared-library dependencies) on the
  # desktop's sound server; without one the client rings the bell instead.
  set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio")
  set(CPACK_DEBIAN_MANAGER_PACKAGE_NAME tovalo2-manager)
  string(CONCAT CPACK_DEBIAN_MANAGER_DESCRIPTION
      "administration program for the Tovalo2 message server\n"
      "The Manager logs in to the Doriradu and edits its users, aliases,\n"
      "workstations, ports and manager password.")
  set(CPACK_DEBIAN_MANAGER_PACKAGE_DEPENDS "fonts-liberation2")
  include(CPack)
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tovalo_packaging_rules)
