# `cmake --install` and the Debian package (`cpack -G DEB`, `make package`).
#
# The layout is fixed (bin/ and share/ side by side below the prefix): an installed program finds
# its help as ../share/quorin/ from its own folder, and that folder is also how it knows it was
# installed (its data then goes to the user's data folder).

# One name for the desktop entry, the icon and the AppStream component, as desktops match them.
set(QUORIN_APP_ID org.quorin.Quorin)
# The date of the release named by project(VERSION); change both together.
set(QUORIN_RELEASE_DATE 2026-12-13)
set(QUORIN_PACKAGE_MAINTAINER "Quorin developers <quorin@example.org>" CACHE STRING
    "The Maintainer field of the Debian package")

# Every shared library linked is a system one: no run path (Qt's setup would add $ORIGIN/../lib,
# which would let a folder beside the program shadow them).
set_target_properties(quorin quorin-cli PROPERTIES INSTALL_RPATH "")
# Hardened like every Debian program: relocations resolved and then made read-only at start.
target_link_options(quorin PRIVATE -Wl,-z,relro -Wl,-z,now)
target_link_options(quorin-cli PRIVATE -Wl,-z,relro -Wl,-z,now)

# Manual pages and the changelog, made at build time (gzipped without time stamps).
set(QUORIN_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(QUORIN_MAN_PAGES ${QUORIN_PACKAGING_OUT}/quorin.1.gz ${QUORIN_PACKAGING_OUT}/quorin-cli.1.gz)
add_custom_command(OUTPUT ${QUORIN_PACKAGING_OUT}/quorin.1.gz
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_SOURCE_DIR}/packaging/quorin.1.in
            -DOUTPUT=${QUORIN_PACKAGING_OUT}/quorin.1.gz -DPROJECT_VERSION=${PROJECT_VERSION}
            -DQUORIN_RELEASE_DATE=${QUORIN_RELEASE_DATE} -P ${CMAKE_SOURCE_DIR}/cmake/MakeManPage.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/quorin.1.in ${CMAKE_SOURCE_DIR}/cmake/MakeManPage.cmake
    WORKING_DIRECTORY ${QUORIN_PACKAGING_OUT} VERBATIM)
add_custom_command(OUTPUT ${QUORIN_PACKAGING_OUT}/quorin-cli.1.gz
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_SOURCE_DIR}/packaging/quorin-cli.1.in
            -DOUTPUT=${QUORIN_PACKAGING_OUT}/quorin-cli.1.gz -DCLI=$<TARGET_FILE:quorin-cli>
            -DPROJECT_VERSION=${PROJECT_VERSION} -DQUORIN_RELEASE_DATE=${QUORIN_RELEASE_DATE}
            -P ${CMAKE_SOURCE_DIR}/cmake/MakeManPage.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/quorin-cli.1.in ${CMAKE_SOURCE_DIR}/cmake/MakeManPage.cmake quorin-cli
    WORKING_DIRECTORY ${QUORIN_PACKAGING_OUT} VERBATIM)
add_custom_command(OUTPUT ${QUORIN_PACKAGING_OUT}/changelog.gz
    COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${QUORIN_PACKAGING_OUT}/changelog.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(quorin_package_documents ALL DEPENDS ${QUORIN_MAN_PAGES} ${QUORIN_PACKAGING_OUT}/changelog.gz)
install(FILES ${QUORIN_MAN_PAGES} DESTINATION share/man/man1)
install(FILES ${QUORIN_PACKAGING_OUT}/changelog.gz DESTINATION share/doc/quorin)
# The data file's own type: the desktop offers Quorin for it, not a program for Access databases.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/quorin.xml DESTINATION share/mime/packages)
install(TARGETS quorin quorin-cli RUNTIME DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/docs/quorinhelp.html DESTINATION share/quorin)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${QUORIN_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icon.svg
        DESTINATION share/icons/hicolor/scalable/apps RENAME ${QUORIN_APP_ID}.svg)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${QUORIN_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${QUORIN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${QUORIN_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/quorin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorin)
set(CPACK_PACKAGE_VENDOR "Quorin")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUORIN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "设备维修管理 —— 设备台账、故障登记、故障统计与预防维修周期分析")
set(CPACK_PACKAGE_DESCRIPTION "Quorin 是设备维修部门的桌面程序：设备台账、故障类型目录、故障登记、停机统计与排名、年度趋势、图表与打印报表，
以及预防维修周期分析；数据保存在一个 SQLite 文件中。附命令行工具 quorin-cli。")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Shipped binaries carry no debug sections; the build tree keeps them.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORIN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The linked libraries (Qt Widgets, Print Support, SQL, SQLite) come from dpkg-shlibdeps;
# these are what is loaded at run time or called: the SQLite driver, the SVG image plugin for the
# pictures, the X11 platform plugin, Qt's Chinese texts, the fonts the reports ask for, and
# xdg-open for the help.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6svg6, qt6-qpa-plugins, qt6-translations-l10n, fonts-noto-cjk, fonts-arphic-uming, fonts-wqy-zenhei, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "hardinfo")
# The PostgreSQL driver, for workstations that share a database server (libpq itself is linked).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql")
include(CPack)
