# The Japanese names the spelling check accepts: a Hunspell dictionary of our own, read beside the
# system's English ones, from the program's data in the build tree and in the installed tree.
configure_file(spelling/ja_names.dic ${CORVANA_DATA_DIR}/spelling/ja_names.dic COPYONLY)
install(FILES ${CORVANA_DATA_DIR}/spelling/ja_names.dic DESTINATION ${CMAKE_INSTALL_DATADIR}/corvana/spelling)
