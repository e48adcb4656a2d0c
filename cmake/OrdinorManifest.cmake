# The application manifest every Windows program file of the configurator carries
# (src/app/windows/Ordinor.manifest): paths longer than 260 characters where Windows allows them
# (longPathAware), and no request for more rights than the user's. tests/windows/ManifestCheck.cmake
# checks that it is inside the built programs.
#   ordinor_windows_manifest(<target>)
function(ordinor_windows_manifest target)
  set(manifest ${PROJECT_SOURCE_DIR}/src/app/windows/Ordinor.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-manifest.rc)
  # Resource 1 of type 24 (RT_MANIFEST) is the one Windows reads when it starts the program.
  file(CONFIGURE OUTPUT ${rc} CONTENT "1 24 \"${manifest}\"\n")
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${manifest})
  target_sources(${target} PRIVATE ${rc})
endfunction()
