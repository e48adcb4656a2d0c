# The pictures as PNG files, for builds whose Qt has no SVG module (the Windows build). Each picture is
# rendered from its SVG at build time, once for every screen scaling from 100 % to 200 % in quarter
# steps, into the resource folder :/pictures/<name>/<pixels>.png; Svg_Icon picks the file that fits.
#   ordinor_png_pictures(<out sources> <svg folder> <name>:<pixels at 100 %> ...)
# The resource file is called ordinor.qrc, like the SVG one, so Q_INIT_RESOURCE(ordinor) serves both.
function(ordinor_png_pictures out_sources svg_folder)
  find_program(ORDINOR_RSVG_CONVERT rsvg-convert REQUIRED)
  set(out_folder ${CMAKE_CURRENT_BINARY_DIR}/pictures)
  set(qrc_text "<RCC>\n  <qresource prefix=\"/pictures\">\n")
  set(pngs)
  # A picture added without a size would be missing from this build only: stop here instead.
  file(GLOB svgs CONFIGURE_DEPENDS ${svg_folder}/*.svg)
  set(listed)
  foreach(picture ${ARGN})
    string(REGEX REPLACE ":.*" "" name ${picture})
    list(APPEND listed ${name})
  endforeach()
  foreach(svg ${svgs})
    get_filename_component(name ${svg} NAME_WE)
    if(NOT name IN_LIST listed)
      message(FATAL_ERROR "The picture ${svg} has no size in the list of PNG pictures")
    endif()
  endforeach()
  foreach(picture ${ARGN})
    string(REPLACE ":" ";" parts ${picture})
    list(GET parts 0 name)
    list(GET parts 1 base_pixels)
    foreach(percent 100 125 150 175 200)
      math(EXPR pixels "(${base_pixels} * ${percent} + 50) / 100")
      set(png ${out_folder}/${name}/${pixels}.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_folder}/${name}
        COMMAND ${ORDINOR_RSVG_CONVERT} -w ${pixels} -h ${pixels} -o ${png} ${svg_folder}/${name}.svg
        DEPENDS ${svg_folder}/${name}.svg VERBATIM)
      list(APPEND pngs ${png})
      string(APPEND qrc_text "    <file alias=\"${name}/${pixels}.png\">${png}</file>\n")
    endforeach()
  endforeach()
  string(APPEND qrc_text "  </qresource>\n</RCC>\n")
  file(CONFIGURE OUTPUT ${out_folder}/ordinor.qrc CONTENT "${qrc_text}")
  qt6_add_resources(sources ${out_folder}/ordinor.qrc)
  set(${out_sources} ${sources} PARENT_SCOPE)
endfunction()

# The program's icon for Windows: an .ico with the sizes Explorer and the title bar use, made from the
# same SVG, and the resource script that puts it into the program file (Qt takes IDI_ICON1 as the
# windows' icon).
function(ordinor_windows_icon out_rc svg)
  find_program(ORDINOR_RSVG_CONVERT rsvg-convert REQUIRED)
  find_program(ORDINOR_ICOTOOL icotool REQUIRED)
  set(out_folder ${CMAKE_CURRENT_BINARY_DIR}/icon)
  set(pngs)
  foreach(pixels 16 20 24 32 40 48 64 256)
    set(png ${out_folder}/${pixels}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_folder}
      COMMAND ${ORDINOR_RSVG_CONVERT} -w ${pixels} -h ${pixels} -o ${png} ${svg}
      DEPENDS ${svg} VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  # The largest size is stored as PNG inside the .ico, as Windows expects for 256 pixels.
  list(POP_BACK pngs large)
  add_custom_command(OUTPUT ${out_folder}/ordinor.ico
    COMMAND ${ORDINOR_ICOTOOL} -c -o ${out_folder}/ordinor.ico ${pngs} --raw=${large}
    DEPENDS ${pngs} ${large} VERBATIM)
  file(CONFIGURE OUTPUT ${out_folder}/ordinor.rc CONTENT "IDI_ICON1 ICON \"${out_folder}/ordinor.ico\"\n")
  set_source_files_properties(${out_folder}/ordinor.rc PROPERTIES OBJECT_DEPENDS ${out_folder}/ordinor.ico)
  set(${out_rc} ${out_folder}/ordinor.rc PARENT_SCOPE)
endfunction()
