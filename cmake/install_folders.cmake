# `cmake --build BUILD --target uninstall` removes what `cmake --install`
# put in place. install_manifest.txt lists the files alone, so the install
# first notes the folders it is about to make (those not there yet), and the
# uninstall removes just those, once empty.

# Every folder the install rules write into, and their parents below the prefix.
set(install_folders)
foreach(folder ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_DOCDIR})
  while(folder AND NOT IS_ABSOLUTE ${folder})
    list(APPEND install_folders ${folder})
    get_filename_component(folder ${folder} DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES install_folders)

# Runs before the other install rules: this file is included before the
# programs' folders. CPack's own installs into its staging folder are not noted.
install(CODE "
  set(folders_file \"${CMAKE_BINARY_DIR}/install_folders.txt\")
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  if(NOT root MATCHES \"/_CPack_Packages/\")
    set(made)
    foreach(folder ${install_folders})
      if(NOT EXISTS \"\${root}/\${folder}\")
        list(APPEND made \"\${root}/\${folder}\")
      endif()
    endforeach()
    list(JOIN made \"\\n\" made)
    file(WRITE \"\${folders_file}\" \"\${made}\")
  endif()
")

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing what cmake --install put in place"
  VERBATIM)
