# tessivo_public_headers(TARGET HEADER...): the headers of TARGET that the
# targets linking it may include, and no others, included by folder
# ("converter/tessivohtml.h"). They are linked into an include folder of
# their source folder's own in the build tree (where a public header finds
# the public headers beside it), which becomes TARGET's public include path;
# the folder's own sources include its headers by bare name.
# scripts/include-by-folder.py keeps these lists to what other folders use.
function(tessivo_public_headers target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" id "${folder}")
  set(root ${PROJECT_BINARY_DIR}/include/${id})
  # Made afresh once per configuration, so that a header no longer exported
  # is not left there.
  get_property(made GLOBAL PROPERTY tessivo_public_${id})
  if(NOT made)
    file(REMOVE_RECURSE ${root})
    set_property(GLOBAL PROPERTY tessivo_public_${id} TRUE)
  endif()
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header ${ARGN})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${folder}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()
