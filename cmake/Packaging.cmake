# `cmake --install` layout and the Debian packages: tovalo2-doriradu (server), tovalo2
# (client) and tovalo2-manager (Manager). The client's and the Manager's programs may not
# be part of the tree yet, so their rules wait until the whole tree is read and apply only
# to targets that exist.
# Packages install into /usr, and so does `cmake --install` unless told otherwise; the
# unit names the programs by the prefix the build was configured with. Stage an install
# elsewhere with DESTDIR: the logrotate snippet goes to /etc.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install prefix" FORCE)
endif()
include(GNUInstallDirs)

set(TOVALO2_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR}/../install)
cmake_path(NORMAL_PATH TOVALO2_PACKAGING_DIR)

function(tovalo_packaging_rules)
  set(share ${TOVALO2_PACKAGING_DIR}/share)
  set(systemd ${TOVALO2_PACKAGING_DIR}/systemd)
  set(components "")

  # The server: the program, its unit, service user, log rotation and first config.tvl.
  if(TARGET tovalo2-doriradu)
    list(APPEND components server)
    set(TOVALO2_BIN_DIR ${CMAKE_INSTALL_FULL_BINDIR})
    set(TOVALO2_SEED_CONFIG ${CMAKE_INSTALL_FULL_DATADIR}/tovalo2/config.tvl)
    set(TOVALO2_DOC_DIR ${CMAKE_INSTALL_FULL_DATAROOTDIR}/doc/tovalo2-doriradu)
    configure_file(${systemd}/tovalo2-doriradu.service.in
                   ${CMAKE_BINARY_DIR}/packaging/tovalo2-doriradu.service @ONLY)
    install(TARGETS tovalo2-doriradu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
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
  endif()

  # The client with its pop-up library and reviver, its menu entry and icon.
  if(TARGET tovalo2)
    list(APPEND components client)
    install(TARGETS tovalo2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
    if(TARGET OrvoPopUp)
      install(TARGETS OrvoPopUp LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tovalo2
              NAMELINK_SKIP COMPONENT client)
      # Installed, the library lies in its own folder; copied by tovalo2-setup, beside the client.
      set_property(TARGET tovalo2 APPEND PROPERTY INSTALL_RPATH
                   "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/tovalo2")
      set_property(TARGET tovalo2 APPEND PROPERTY BUILD_RPATH "$ORIGIN")
    endif()
    if(TARGET client-reviver)
      install(TARGETS client-reviver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
    endif()
    install(FILES ${share}/tovalo2.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
            COMPONENT client)
    install(FILES ${CMAKE_BINARY_DIR}/bin/Tovalo2-Usage.pdf
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tovalo2 COMPONENT client)
    install(FILES ${share}/tovalo2.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT client)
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
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME tovalo2)
  set(CPACK_PACKAGE_VENDOR "Tovalo2")
  set(CPACK_PACKAGE_CONTACT "Tovalo2 maintainers <tovalo2@localhost>")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Office messaging service for a local network")
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL ${components})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_STRIP_FILES ON)
  # The fonts whose metrics the windows are laid out for.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")

  set(CPACK_DEBIAN_SERVER_PACKAGE_NAME tovalo2-doriradu)
  set(CPACK_COMPONENT_SERVER_DESCRIPTION
      "Tovalo2 Doriradu, the message server\n The server keeps the office's users and passes messages on; it runs\n headless under systemd as the user tovalo2.")
  set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS "logrotate")
  set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
      ${systemd}/postinst ${systemd}/prerm ${systemd}/postrm ${systemd}/conffiles)
  set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME tovalo2)
  # The tones play through Qt Multimedia (found by the shared-library dependencies) on the
  # desktop's sound server; without one the client rings the bell instead.
  set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio")
  set(CPACK_COMPONENT_CLIENT_DESCRIPTION
      "Tovalo2 client\n The tray client that shows office messages as banners and sends them.")
  set(CPACK_DEBIAN_MANAGER_PACKAGE_NAME tovalo2-manager)
  set(CPACK_COMPONENT_MANAGER_DESCRIPTION
      "Tovalo2 Manager\n Administers the Tovalo2 Doriradu: users, workstations, ports, password.")
  include(CPack)
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tovalo_packaging_rules)
