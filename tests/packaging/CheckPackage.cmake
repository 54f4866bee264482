# Run as: cmake -DCPACK_COMMAND=… -DCONFIG=…/CPackConfig.cmake -DWORK_DIR=… -DAPP_ID=… -DVERSION=… -P CheckPackage.cmake
cmake_minimum_required(VERSION 3.25)
set(faults "")
macro(fault text)
  list(APPEND faults "${text}")
endmacro()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${CPACK_COMMAND}" -G DEB --config "${CONFIG}" -B "${WORK_DIR}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB debs "${WORK_DIR}/quorin_${VERSION}_*.deb")
list(LENGTH debs deb_count)
if(NOT result EQUAL 0 OR NOT deb_count EQUAL 1)
  message(FATAL_ERROR "cpack made no package (exit ${result}):\n${output}")
endif()
message(STATUS "Package: ${debs}")

# What the package holds, by path; the binaries must be executable.
execute_process(COMMAND dpkg-deb -c "${debs}" RESULT_VARIABLE result OUTPUT_VARIABLE listing)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -c failed on ${debs}")
endif()
foreach(program usr/bin/quorin usr/bin/quorin-cli)
  if(NOT listing MATCHES "\n-rwxr-xr-x [^\n]* \\./${program}\n")
    fault("no executable ${program}")
  endif()
endforeach()
foreach(file
    usr/share/applications/${APP_ID}.desktop
    usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg
    usr/share/metainfo/${APP_ID}.metainfo.xml
    usr/share/quorin/quorinhelp.html
    usr/share/doc/quorin/copyright
    usr/share/doc/quorin/changelog.gz
    usr/share/man/man1/quorin.1.gz
    usr/share/man/man1/quorin-cli.1.gz
    usr/share/mime/packages/quorin.xml)
  string(REPLACE "." "\\." pattern "${file}")
  if(NOT listing MATCHES "\n-rw-r--r-- [^\n]* \\./${pattern}\n")
    fault("no ${file}")
  endif()
endforeach()
# Only the programs: no test programs, libraries or headers of the build.
string(REGEX MATCHALL "\\./usr/bin/[^\n]+" programs "${listing}")
if(NOT programs STREQUAL "./usr/bin/quorin;./usr/bin/quorin-cli")
  fault("unexpected programs: ${programs}")
endif()
if(listing MATCHES "\\./usr/(include|lib)/")
  fault("the package holds build libraries or headers")
endif()

# What it needs at run time, beyond what dpkg-shlibdeps finds: the SQLite driver and SVG plugin are
# loaded, not linked; the fonts are those the reports ask for.
execute_process(COMMAND dpkg-deb -f "${debs}" Depends OUTPUT_VARIABLE depends)
foreach(package libqt6sql6-sqlite libqt6svg6 qt6-qpa-plugins libqt6printsupport6 libqt6widgets6
                fonts-noto-cjk fonts-arphic-uming fonts-wqy-zenhei xdg-utils)
  if(NOT depends MATCHES "(^|, )${package}( |,|\n|$)")
    fault("Depends lacks ${package}: ${depends}")
  endif()
endforeach()

# The unpacked tree: the entry and the metadata validate and name files that exist.
set(root "${WORK_DIR}/unpacked")
execute_process(COMMAND dpkg-deb -x "${debs}" "${root}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x failed on ${debs}")
endif()
set(desktop "${root}/usr/share/applications/${APP_ID}.desktop")
set(metainfo_file "${root}/usr/share/metainfo/${APP_ID}.metainfo.xml")
if(EXISTS "${desktop}" AND EXISTS "${metainfo_file}")
  execute_process(COMMAND desktop-file-validate "${desktop}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR output MATCHES "error")
    fault("desktop-file-validate: ${output}")
  endif()
  execute_process(COMMAND appstreamcli validate --no-net "${metainfo_file}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    fault("appstreamcli validate: ${output}")
  endif()
  file(STRINGS "${desktop}" entry)
  foreach(expected "Exec=quorin %f" "Icon=${APP_ID}" "Categories=Office;" "MimeType=application/x-quorin-data;")
    if(NOT expected IN_LIST entry)
      fault("the desktop entry lacks ${expected}")
    endif()
  endforeach()
  file(READ "${metainfo_file}" metainfo)
  if(NOT metainfo MATCHES "<launchable type=\"desktop-id\">${APP_ID}\\.desktop</launchable>"
     OR NOT metainfo MATCHES "<release version=\"${VERSION}\"")
    fault("the metainfo names another desktop entry or version")
  endif()
endif()

# The unpacked program knows it is installed: its data file is in the user's folder.
set(data_home "${WORK_DIR}/xdg")
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${data_home} "${root}/usr/bin/quorin-cli" --version
                RESULT_VARIABLE result OUTPUT_VARIABLE version)
if(NOT result EQUAL 0 OR NOT version STREQUAL "Quorin ${VERSION}\n数据文件：${data_home}/Quorin/data/data.mdb\n")
  fault("the installed quorin-cli --version said (exit ${result}): ${version}")
endif()

# Debian's own check of the package: an error fails (warnings are listed with the outcome).
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  fault("lintian is not installed (scripts/install-deps.sh installs it)")
else()
  execute_process(COMMAND "${LINTIAN}" --no-tag-display-limit "${debs}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  message(STATUS "lintian (exit ${result}):\n${output}")
  if(NOT result EQUAL 0 OR output MATCHES "(^|\n)E: ")
    fault("lintian finds errors:\n${output}")
  endif()
endif()

# A new data file, made by the installed quorin-cli, is a "Quorin 数据文件" for the desktop once the
# package's MIME type is installed (here into a private prefix), whatever its .mdb ending suggests.
set(mime_prefix "${WORK_DIR}/mime-prefix")
file(MAKE_DIRECTORY "${mime_prefix}/mime/packages")
file(COPY "${root}/usr/share/mime/packages/quorin.xml" DESTINATION "${mime_prefix}/mime/packages")
execute_process(COMMAND update-mime-database "${mime_prefix}/mime" RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
set(new_file "${WORK_DIR}/new/data.mdb")
execute_process(COMMAND "${root}/usr/bin/quorin-cli" init --db "${new_file}" RESULT_VARIABLE init_result OUTPUT_QUIET)
execute_process(COMMAND ${CMAKE_COMMAND} -E env "XDG_DATA_DIRS=${mime_prefix}:/usr/share" "XDG_DATA_HOME=${mime_prefix}"
                        gio info -a standard::content-type "${new_file}"
                RESULT_VARIABLE gio_result OUTPUT_VARIABLE gio_output ERROR_VARIABLE gio_output)
if(NOT result EQUAL 0 OR NOT init_result EQUAL 0 OR NOT gio_output MATCHES "standard::content-type: application/x-quorin-data")
  fault("a new data file is not seen as a Quorin data file (update-mime-database ${result}, init ${init_result}): ${gio_output}")
endif()
file(READ "${root}/usr/share/mime/packages/quorin.xml" mime_xml)
if(NOT mime_xml MATCHES "<comment xml:lang=\"zh_CN\">Quorin 数据文件</comment>")
  fault("the MIME type is not named Quorin 数据文件")
endif()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "The package is not right:\n${text}")
endif()
message(STATUS "The package holds the programs, the desktop entry, the icon, the metainfo and the help")
