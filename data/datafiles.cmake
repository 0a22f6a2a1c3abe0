# The shipped templates and dictionaries are kept as UTF-8 with LF line ends so they read well in
# the source tree; the program reads code page 932 with CR LF. mkdatafile converts them with the
# program's own codec and stops the build on a character that has no code page 932 form.
add_executable(mkdatafile ${CMAKE_SOURCE_DIR}/tools/mkdatafile.cpp)
target_link_libraries(mkdatafile PRIVATE corvana_core)
set_target_properties(mkdatafile PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(CORVANA_DATA_FILES)

# kind: templates or dictionaries; extension: what the program's dialog looks for; lines: how
# many lines each file must have. Files keep the folder they have under data/<kind>/, so that the
# template dialog is browsed by situation, folder by folder.
function(corvana_convert_data kind extension lines)
  set(root ${CMAKE_CURRENT_SOURCE_DIR}/${kind})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/*.${extension}.txt)
  set(outputs)
  foreach(source ${sources})
    file(RELATIVE_PATH name ${root} ${source})
    string(REGEX REPLACE "\\.txt$" "" name ${name})
    get_filename_component(folder ${name} DIRECTORY)
    set(output ${CORVANA_DATA_DIR}/${kind}/${name})
    add_custom_command(OUTPUT ${output}
      COMMAND mkdatafile --lines ${lines} ${source} ${output}
      DEPENDS mkdatafile ${source}
      COMMENT "Converting ${kind}/${name} to code page 932"
      VERBATIM)
    install(FILES ${output} DESTINATION ${CMAKE_INSTALL_DATADIR}/corvana/${kind}/${folder})
    list(APPEND outputs ${output})
  endforeach()
  set(CORVANA_DATA_FILES ${CORVANA_DATA_FILES} ${outputs} PARENT_SCOPE)
endfunction()

corvana_convert_data(templates etemp 40)
corvana_convert_data(dictionaries edic 100)

add_custom_target(corvana_data ALL DEPENDS ${CORVANA_DATA_FILES})
add_dependencies(corvana corvana_data)

# The tests load the shipped files from the build tree; the test programs are made after this
# file is read, so they get their dependency once the whole project is known.
function(corvana_tests_need_data)
  if(NOT TARGET corvana_testutil)
    return()
  endif()
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR}/tests PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    add_dependencies(${target} corvana_data)
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL corvana_tests_need_data)
