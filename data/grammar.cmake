# The English checker's rules and word lists, read at run time from the program's data in the
# build tree and in the installed tree.
file(GLOB CORVANA_GRAMMAR_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/grammar/*.txt)
foreach(source ${CORVANA_GRAMMAR_FILES})
  get_filename_component(name ${source} NAME)
  configure_file(${source} ${CORVANA_DATA_DIR}/grammar/${name} COPYONLY)
  install(FILES ${CORVANA_DATA_DIR}/grammar/${name} DESTINATION ${CMAKE_INSTALL_DATADIR}/corvana/grammar)
endforeach()
