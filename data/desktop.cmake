# What the desktop needs to offer the program: its menu entry, its icon at the sizes icon themes
# ask for, its software-centre entry, and the manual that the Help menu opens. Each file is also
# put at its installed place in the build tree, so that the program run from there behaves as
# installed.

set(CORVANA_METAINFO_ID example.corvana.corvana)
set(CORVANA_BUILD_SHARE ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_DATADIR})

set(icon_source ${CMAKE_CURRENT_SOURCE_DIR}/icons/corvana.svg)
set(icon_outputs)
foreach(size 16 32 48 64 128 256)
  set(folder icons/hicolor/${size}x${size}/apps)
  set(png ${CORVANA_BUILD_SHARE}/${folder}/corvana.png)
  corvana_render_picture(${png} ${size} ${icon_source})
  list(APPEND icon_outputs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/${folder})
endforeach()
configure_file(${icon_source} ${CORVANA_BUILD_SHARE}/icons/hicolor/scalable/apps/corvana.svg COPYONLY)
install(FILES ${icon_source} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

configure_file(desktop/corvana.desktop ${CORVANA_BUILD_SHARE}/applications/corvana.desktop COPYONLY)
install(FILES desktop/corvana.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(metainfo ${CORVANA_BUILD_SHARE}/metainfo/${CORVANA_METAINFO_ID}.metainfo.xml)
configure_file(desktop/corvana.metainfo.xml.in ${metainfo} @ONLY)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual names the home page as this build has it. It is installed with the program's own
# data, not under share/doc, which a system may strip (Debian allows it), since the Help menu
# opens it.
configure_file(manual/crvn_manual.htm ${CORVANA_DATA_DIR}/manual/crvn_manual.htm @ONLY)
install(FILES ${CORVANA_DATA_DIR}/manual/crvn_manual.htm DESTINATION ${CMAKE_INSTALL_DATADIR}/corvana/manual)

add_custom_target(corvana_desktop ALL DEPENDS ${icon_outputs})
add_dependencies(corvana corvana_desktop)

# The install test installs the whole program, so everything it installs must be built first.
function(corvana_install_test_needs_everything)
  if(TARGET tst_install)
    add_dependencies(tst_install corvana corvana_desktop)
    if(TARGET corvana_data)
      add_dependencies(tst_install corvana_data)
    endif()
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL corvana_install_test_needs_everything)
