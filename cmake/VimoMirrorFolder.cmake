# cmake -DSOURCE=folder -DDESTINATION=folder -P VimoMirrorFolder.cmake
# Makes DESTINATION hold exactly what SOURCE holds: copies what is new or changed and removes
# what SOURCE no longer has, so a page deleted from the sources is gone from the build too.
# A missing SOURCE gives an empty DESTINATION.
foreach(var SOURCE DESTINATION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "VimoMirrorFolder: ${var} is not set")
  endif()
endforeach()

set(wanted "")
if(IS_DIRECTORY "${SOURCE}")
  file(GLOB_RECURSE wanted LIST_DIRECTORIES true RELATIVE "${SOURCE}" "${SOURCE}/*")
endif()
file(MAKE_DIRECTORY "${DESTINATION}")
file(GLOB_RECURSE present LIST_DIRECTORIES true RELATIVE "${DESTINATION}" "${DESTINATION}/*")

# The kind of a path, into out: folder, file or none.
function(vimo_path_kind path out)
  if(IS_DIRECTORY "${path}")
    set(${out} folder PARENT_SCOPE)
  elseif(EXISTS "${path}")
    set(${out} file PARENT_SCOPE)
  else()
    set(${out} none PARENT_SCOPE)
  endif()
endfunction()

# What SOURCE lacks goes, and so does a file that became a folder there (or the reverse).
foreach(name IN LISTS present)
  vimo_path_kind("${SOURCE}/${name}" source_kind)
  vimo_path_kind("${DESTINATION}/${name}" destination_kind)
  if(NOT source_kind STREQUAL destination_kind)
    file(REMOVE_RECURSE "${DESTINATION}/${name}")
  endif()
endforeach()

# Sorted, a folder comes before what it holds.
list(SORT wanted)
foreach(name IN LISTS wanted)
  if(IS_DIRECTORY "${SOURCE}/${name}")
    file(MAKE_DIRECTORY "${DESTINATION}/${name}")
  else()
    file(COPY_FILE "${SOURCE}/${name}" "${DESTINATION}/${name}" ONLY_IF_DIFFERENT)
  endif()
endforeach()
