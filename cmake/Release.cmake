# The release folder, what a user is given to install Plotvane: Setup, the
# package of the program folder (setup.pkg), the settings it adds to the
# machine (setup.ini) and the read-me that Setup's window opens. Made on
# request only:  cmake --build <build folder> --target release
set(PLOTVANE_RELEASE_DIR ${CMAKE_BINARY_DIR}/release)

add_custom_target(release
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PLOTVANE_RELEASE_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PLOTVANE_RELEASE_DIR}
  COMMAND $<TARGET_FILE:pvpack> ${PLOTVANE_DIST_DIR} ${PLOTVANE_RELEASE_DIR}/setup.pkg
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Setup> ${PLOTVANE_RELEASE_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy ${PLOTVANE_SETUP_INI} ${PLOTVANE_RELEASE_DIR}/setup.ini
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/setup/ReadMe.rtf ${PLOTVANE_RELEASE_DIR}/ReadMe.rtf
  COMMENT "Laying out the release folder ${PLOTVANE_RELEASE_DIR} (build ${PLOTVANE_BUILD_NUMBER})"
  VERBATIM)

# Everything the program folder holds is built before it is packed.
add_dependencies(release pvpack Setup WPlotvane pvSpeller pv_dictionaries dist_data pv_help_documents
                 pv_program_icons)
foreach(deliverable IN ITEMS PvSplash Uninstall)
  if(TARGET ${deliverable})
    add_dependencies(release ${deliverable})
  endif()
endforeach()
