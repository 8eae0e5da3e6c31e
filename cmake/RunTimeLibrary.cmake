# Libraries the program loads when it first needs them, not at start.
#
# halvoren_run_time_library(<out-var> <library file the build found>)
# sets <out-var> to the full path of that library under its run-time name (its SONAME, as in
# libzip.so.4), the path the program loads it from, and adds the Debian package holding it to the
# global property HALVOREN_LOADED_PACKAGES: dpkg-shlibdeps sees only the libraries linked at start.
function(halvoren_run_time_library out file)
  find_program(HALVOREN_READELF NAMES readelf REQUIRED)
  execute_process(COMMAND ${HALVOREN_READELF} -d ${file} OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
  if(NOT dynamic MATCHES "Library soname: \\[([^]]+)\\]")
    message(FATAL_ERROR "no run-time name in ${file}")
  endif()
  get_filename_component(folder ${file} DIRECTORY)
  set(path ${folder}/${CMAKE_MATCH_1})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "the run-time file of ${file} is missing: ${path}")
  endif()
  find_program(HALVOREN_DPKG_QUERY dpkg-query)
  if(HALVOREN_DPKG_QUERY)
    execute_process(COMMAND ${HALVOREN_DPKG_QUERY} -S ${path} OUTPUT_VARIABLE owner RESULT_VARIABLE found
                    ERROR_QUIET)
    if(found EQUAL 0 AND owner MATCHES "^([^:,]+)")
      set_property(GLOBAL APPEND PROPERTY HALVOREN_LOADED_PACKAGES ${CMAKE_MATCH_1})
    else()
      message(WARNING "no package holds ${path}: the Debian package will not name it")
    endif()
  endif()
  set(${out} ${path} PARENT_SCOPE)
endfunction()
