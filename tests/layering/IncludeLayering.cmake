# Reads every #include of the tree and holds it against the layers below, so
# that a wrong include fails here rather than sitting unnoticed until someone
# tries to build one part without the others.
#
#   cmake -DROOT=<source folder> -P IncludeLayering.cmake
#
# A file belongs to the longest folder of the table that holds it. A quoted
# include is resolved from ROOT (or, failing that, beside the including file);
# one that resolves to neither is not ours and is left alone, unless it names
# a folder of the table. An angle include
# of a Qt header is allowed only in the folders marked Qt.
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}")
  message(FATAL_ERROR "Give the folder to read: -DROOT=<source folder>")
endif()

# The folders below the main program, lowest first. Each may include the ones
# it names and itself; Qt marks the folders that may include Qt's headers.
#   folder            may include                                         Qt
set(layers
  "platform         |                                                    |"
  "common           | platform                                           |"
  "storydb          | platform common                                    |"
  "speller          | platform common                                    |"
  "setup            | platform common storydb speller                    |"
  "platform/qt      | platform                                           | Qt"
  "common/qt        | platform common platform/qt                        | Qt"
  "setup/window     | platform common storydb speller setup platform/qt common/qt | Qt"
  "setup/uninstall  | platform common storydb speller setup setup/window platform/qt common/qt | Qt"
  "splash           | platform common platform/qt common/qt              | Qt"
)

# Inside app/, every folder stands on the Qt-free core and its Qt edge, and on
# the app folders of a lower rank, never on one of its own rank or above. The
# ranks follow the includes: the document, the dialogs' kit and the report
# sheets stand on nothing of app/; the spelling, the toolbar and the files on
# those; the entries' editing on the spelling; the Guide and the Ideas on the
# editing; the main window on all of them; the program over everything.
#   rank  folders
set(app_ranks
  "0 | document dialogs reports"
  "1 | files spelling toolbar"
  "2 | editing"
  "3 | guide ideas"
  "4 | mainwindow"
  "5 | program"
)
set(app_base platform common storydb speller platform/qt common/qt)

# Beside the program: the tools and the benchmarks drive the program itself,
# the tests may reach anything, the fuzz targets anything but Qt.
set(everything_below "platform common storydb speller setup platform/qt common/qt setup/window setup/uninstall splash app")
list(APPEND layers
  "tools            | ${everything_below}                                | Qt"
  "bench            | ${everything_below} tests                          | Qt"
  "tests            | ${everything_below} tools fuzz bench               | Qt"
  "fuzz             | platform common storydb speller setup app tests    |"
)

# folder -> allowed folders and Qt
set(folders "")
foreach(row IN LISTS layers)
  if(NOT row MATCHES "^([^|]*)\\|([^|]*)\\|(.*)$")
    message(FATAL_ERROR "A row of the layering table without its three cells: ${row}")
  endif()
  string(STRIP "${CMAKE_MATCH_1}" folder)
  set(allowed "${CMAKE_MATCH_2}")
  set(qt "${CMAKE_MATCH_3}")
  string(REGEX REPLACE "[ \t]+" ";" allowed "${allowed}")
  list(FILTER allowed EXCLUDE REGEX "^$")
  string(STRIP "${qt}" qt)
  list(APPEND folders ${folder})
  set(allowed_${folder} ${folder} ${allowed})
  set(qt_${folder} ${qt})
endforeach()

set(app_folders "")
foreach(row IN LISTS app_ranks)
  if(NOT row MATCHES "^([^|]*)\\|(.*)$")
    message(FATAL_ERROR "A row of the app ranks without its two cells: ${row}")
  endif()
  string(STRIP "${CMAKE_MATCH_1}" rank)
  set(names "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "[ \t]+" ";" names "${names}")
  list(FILTER names EXCLUDE REGEX "^$")
  foreach(name IN LISTS names)
    set(rank_app/${name} ${rank})
    list(APPEND app_folders app/${name})
  endforeach()
endforeach()
foreach(folder IN LISTS app_folders)
  set(allowed ${folder} ${app_base})
  foreach(other IN LISTS app_folders)
    if(rank_${other} LESS rank_${folder})
      list(APPEND allowed ${other})
    endif()
  endforeach()
  list(APPEND folders ${folder})
  set(allowed_${folder} ${allowed})
  set(qt_${folder} Qt)
endforeach()
# "app" in a list above stands for every folder of app/.
foreach(folder IN LISTS folders)
  if("app" IN_LIST allowed_${folder})
    list(APPEND allowed_${folder} ${app_folders})
  endif()
endforeach()

# The folder of the table a path (relative to ROOT) belongs to; empty when none.
function(layer_of path out)
  set(best "")
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}" length)
    string(LENGTH "${best}" best_length)
    string(FIND "${path}" "${folder}/" at)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best ${folder})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(source_globs "")
foreach(top platform common storydb speller setup splash app tools bench tests fuzz)
  foreach(extension h hpp cpp cc c)
    list(APPEND source_globs ${top}/*.${extension})
  endforeach()
endforeach()
list(TRANSFORM source_globs PREPEND "${ROOT}/")
file(GLOB_RECURSE sources RELATIVE "${ROOT}" LIST_DIRECTORIES false ${source_globs})
list(SORT sources)

set(wrong "")
set(checked 0)
foreach(source IN LISTS sources)
  layer_of("${source}" layer)
  if(NOT layer)
    list(APPEND wrong "${source}: its folder has no place in the layering table")
    continue()
  endif()
  get_filename_component(source_folder "${source}" DIRECTORY)
  file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    math(EXPR checked "${checked} + 1")
    if(line MATCHES "<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      if(header MATCHES "^Q[A-Za-z0-9]*(/|$)" AND NOT qt_${layer})
        list(APPEND wrong "${source}: includes <${header}>, and ${layer} is free of Qt")
      endif()
      continue()
    endif()
    string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" header "${line}")
    if(EXISTS "${ROOT}/${header}" AND NOT IS_DIRECTORY "${ROOT}/${header}")
      set(target "${header}")
    elseif(EXISTS "${ROOT}/${source_folder}/${header}")
      file(RELATIVE_PATH target "${ROOT}" "${ROOT}/${source_folder}/${header}")
    else()
      # Named from the root of the tree but not found there: a stale path, which
      # the reading could not place and the build would not find.
      layer_of("${header}" named_layer)
      if(named_layer)
        list(APPEND wrong "${source}: includes ${header}, which is not in the tree")
      endif()
      continue()
    endif()
    layer_of("${target}" target_layer)
    if(NOT target_layer)
      list(APPEND wrong "${source}: includes ${header}, whose folder has no place in the layering table")
    elseif(NOT target_layer IN_LIST allowed_${layer})
      list(APPEND wrong "${source}: includes ${header}, and ${layer} may not stand on ${target_layer}")
    endif()
  endforeach()
endforeach()

list(LENGTH sources file_count)
if(wrong)
  list(LENGTH wrong wrong_count)
  list(JOIN wrong "\n  " listed)
  message(FATAL_ERROR "${wrong_count} include(s) against the layering:\n  ${listed}")
endif()
message(STATUS "${file_count} files, ${checked} includes, all within the layering")
