# Installation and the Debian package.
#
# `cmake --install` puts the program, its desktop entry, AppStream metainfo, icons and manual page, and an
# example settings file under the prefix; `cpack -G DEB` (see scripts/package) turns the same tree into a
# .deb for Debian 12 that installs under /usr.

include(GNUInstallDirs)

set(QUELBOR_PACKAGE_NAME quelbor)
set(QUELBOR_ICON_SIZES 16 22 24 32 48 64 128 256)
set(QUELBOR_PACKAGE_MAINTAINER "Quelbor - Desenvolvimento de Sistemas <suporte@quelbor.example>"
    CACHE STRING "Maintainer field of the Debian package: name and e-mail address")

set(QUELBOR_WEBSITE "https://www.quelbor.example/portal-contador"
    CACHE STRING "The program's page (https); the software catalogues show data/screenshots/ from there")
set(QUELBOR_APP_ID br.com.quelbor.PortalContador)

install(TARGETS quelbor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/data/${QUELBOR_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The software catalogues read the metainfo; its launchable is the desktop entry above, under the same id.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/data/${QUELBOR_APP_ID}.metainfo.xml.in
    ${CMAKE_CURRENT_BINARY_DIR}/${QUELBOR_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${QUELBOR_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/data/icons/quelbor.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${QUELBOR_ICON_SIZES})
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/data/icons/quelbor-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quelbor.png)
endforeach()
# Debian wants the manual page and the package's changelog compressed with gzip -9n (no name, no time stamp,
# so the same sources give the same bytes); they are made when the build tree is configured.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(QUELBOR_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
function(quelbor_gzip source target)
    execute_process(COMMAND gzip -9n -c ${source} OUTPUT_FILE ${target} COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/data/changelog.Debian.in
    ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian @ONLY)
quelbor_gzip(${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
quelbor_gzip(${CMAKE_CURRENT_SOURCE_DIR}/data/quelbor.1 ${CMAKE_CURRENT_BINARY_DIR}/quelbor.1.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quelbor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/data/quelbor.lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${QUELBOR_PACKAGE_NAME})

# The example is documentation, never read by the program: an office copies it to the settings location
# and fills it in, so an upgrade of the package cannot overwrite a configured file. The portal's indexes
# travel with it for the portal's administrator, who may have no copy of the sources.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/data/quelbor.ini.example ${CMAKE_CURRENT_SOURCE_DIR}/README.md
    ${CMAKE_CURRENT_SOURCE_DIR}/db/indexes.sql
    ${CMAKE_CURRENT_SOURCE_DIR}/data/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${QUELBOR_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME ${QUELBOR_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quelbor - Desenvolvimento de Sistemas")
set(CPACK_PACKAGE_CONTACT "${QUELBOR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "NF-e das empresas clientes do escritório contábil / accountants' e-invoices")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME ${QUELBOR_PACKAGE_NAME})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUELBOR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack puts the summary above it as the synopsis line and indents this as the extended description, whose
# lines Debian keeps within 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "O Portal Contador Quelbor é o programa dos escritórios contábeis: o contador
entra com seu login no banco de dados do portal Quelbor, escolhe uma das
empresas clientes vinculadas à sua conta e pesquisa as notas fiscais
eletrônicas (NF-e) dela por situação, número e período. Do resultado, salva os
arquivos XML, exporta a lista (Excel, HTML, texto), imprime o relatório das
notas e abre a nota no portal nacional da NF-e.

Portal Contador Quelbor is the desktop program of accounting offices: the
accountant logs in against the Quelbor portal's database, picks one of the
client companies linked to the account and searches its electronic invoices
(NF-e) by status, number and period. From the result they save the XML files,
export the list (Excel, HTML, text), print the notes report and open a note in
the national NF-e portal.")

# What the program loads without linking to it: the browser engine's helper process (the engine's library does
# not pull it in), Qt's own texts in Portuguese, the faces standing in for the Windows fonts and the SQLite
# driver of the received notes' embedded store.
set(quelbor_runtime_packages
    "libqt6webenginecore6-bin (>= 6.4)" "qt6-translations-l10n (>= 6.4)" fonts-liberation2
    "libqt6sql6-sqlite (>= 6.4)")
# The libraries the program links: dpkg-shlibdeps finds their packages and minimum versions itself; without
# it (a machine that is not Debian) they are named here.
find_program(QUELBOR_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUELBOR_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    list(PREPEND quelbor_runtime_packages
        "libqt6core6 (>= 6.4)" "libqt6gui6 (>= 6.4)" "libqt6widgets6 (>= 6.4)" "libqt6network6 (>= 6.4)"
        "libqt6printsupport6 (>= 6.4)" "libqt6webenginecore6 (>= 6.4)" "libqt6webenginewidgets6 (>= 6.4)"
        "libqt6sql6 (>= 6.4)" "libqt6keychain1"
        "libmariadb3 (>= 1:10.11)" "libzint2.11" "libqrencode4" "libxmlsec1-openssl" "libzip4" "libstdc++6 (>= 12)" "libc6 (>= 2.36)")
endif()
list(JOIN quelbor_runtime_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Pictures other than PNG, JPEG and GIF as the report's logo (TIFF, WebP...); the MariaDB driver for an office
# that keeps the received notes on its own server; a keyring for the certificates' passwords.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, libqt6sql6-mysql (>= 6.4), gnome-keyring")

include(CPack)
