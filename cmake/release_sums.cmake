# CPack's post-build script: the Windows archive goes beside the Debian
# package in dist/, and SHA256SUMS lists both (in sha256sum's own format).
set(sums)
foreach(path ${CPACK_PACKAGE_FILES} ${CPACK_RELEASE_WINDOWS_ARCHIVE})
  get_filename_component(name ${path} NAME)
  file(SHA256 ${path} sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(COPY ${CPACK_RELEASE_WINDOWS_ARCHIVE} DESTINATION ${CPACK_RELEASE_DIR})
file(WRITE ${CPACK_RELEASE_DIR}/SHA256SUMS "${sums}")
