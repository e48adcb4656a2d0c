# Checks that a Windows program file carries the configurator's application manifest: long paths where
# Windows allows them. Usage: cmake -DPROGRAM=<file.exe> -P ManifestCheck.cmake
file(STRINGS "${PROGRAM}" long_path_aware REGEX "<ws2:longPathAware>true</ws2:longPathAware>")
if(NOT long_path_aware)
  message(FATAL_ERROR "${PROGRAM} carries no manifest that declares longPathAware")
endif()
file(STRINGS "${PROGRAM}" as_invoker REGEX "requestedExecutionLevel level=\"asInvoker\"")
if(NOT as_invoker)
  message(FATAL_ERROR "${PROGRAM} carries no manifest that asks for the user's own rights (asInvoker)")
endif()
message(STATUS "${PROGRAM}: manifest with longPathAware")
