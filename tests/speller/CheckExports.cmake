# cmake -DNM=<nm> -DLIBRARY=<pvSpeller.so> -P CheckExports.cmake
# Fails unless the library's dynamic symbol table defines the six exports and
# nothing else, so no code linked into it can clash with the host's.
execute_process(COMMAND ${NM} -D --defined-only --format=posix ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} cannot list ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " .*" "" name "${line}")
  list(APPEND names ${name})
endforeach()
list(SORT names)
set(expected
  _WPSpellController1AddWord _WPSpellController1Create _WPSpellController1IgnoreWord
  _WPSpellController1InDictionary _WPSpellController1Release _WPSpellController1Suggest)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} defines ${names}; it must define exactly ${expected}")
endif()
