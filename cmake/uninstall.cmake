# Removes what `cmake --install` put in place: the files install_manifest.txt
# lists, then the folders the install made (install_folders.txt), each only
# once it is empty. Anything else, a folder that was there before included,
# stays.   cmake -DBUILD_DIR=... -P uninstall.cmake
set(manifest ${BUILD_DIR}/install_manifest.txt)
if(NOT EXISTS ${manifest})
  message(FATAL_ERROR "Nothing to uninstall: ${manifest} is missing (run cmake --install first)")
endif()
file(STRINGS ${manifest} files)
foreach(path IN LISTS files)
  if(EXISTS ${path} OR IS_SYMLINK ${path})
    message(STATUS "Removing: ${path}")
    file(REMOVE ${path})
  else()
    message(STATUS "Already gone: ${path}")
  endif()
endforeach()

set(folders_file ${BUILD_DIR}/install_folders.txt)
if(EXISTS ${folders_file})
  file(STRINGS ${folders_file} folders)
  # The deepest first, so that a parent is empty once its children are gone.
  list(SORT folders ORDER DESCENDING)
  foreach(folder IN LISTS folders)
    if(IS_DIRECTORY ${folder} AND NOT IS_SYMLINK ${folder})
      file(GLOB left LIST_DIRECTORIES true ${folder}/* ${folder}/.*)
      if(left STREQUAL "")
        message(STATUS "Removing folder: ${folder}")
        file(REMOVE_RECURSE ${folder})
      endif()
    endif()
  endforeach()
  file(REMOVE ${folders_file})
endif()
