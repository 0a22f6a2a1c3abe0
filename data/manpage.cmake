# The manual page names the version this build has.
set(CORVANA_MAN_PAGE ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_MANDIR}/man1/corvana.1)
configure_file(man/corvana.1.in ${CORVANA_MAN_PAGE} @ONLY)
install(FILES ${CORVANA_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
