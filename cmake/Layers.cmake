# One library pair per subsystem: <sub>_core (no widgets) and <sub>_ui.
#
# Includes are resolved only through trees under the build folder that hold
# the subsystem itself and those below it, so an include against the
# direction fails to build. Core targets see only the headers directly in
# each subsystem's folder, never its windows.
set(MERCANTA_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

function(mercanta_link_tree sub)
  set(ui_dir ${MERCANTA_INCLUDE_ROOT}/ui/${sub})
  file(MAKE_DIRECTORY ${ui_dir})
  if(NOT EXISTS ${ui_dir}/${sub})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${sub} ${ui_dir}/${sub} SYMBOLIC)
  endif()
  set(core_dir ${MERCANTA_INCLUDE_ROOT}/core/${sub}/${sub})
  file(REMOVE_RECURSE ${core_dir})
  file(MAKE_DIRECTORY ${core_dir})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${sub}/*.h)
  foreach(h ${headers})
    get_filename_component(n ${h} NAME)
    file(CREATE_LINK ${h} ${core_dir}/${n} SYMBOLIC)
  endforeach()
endfunction()

# Gives a target the include trees of one layer and the layers below it.
function(mercanta_layer_includes target sub kind)
  foreach(s ${sub} ${ARGN})
    target_include_directories(${target} PRIVATE ${MERCANTA_INCLUDE_ROOT}/${kind}/${s})
  endforeach()
endfunction()

# MERCANTA_CORE_DEPS_<sub>, when set, narrows what the layer's core (not its
# windows) may include and link.
function(mercanta_layer sub)
  set(deps ${ARGN})
  if(DEFINED MERCANTA_CORE_DEPS_${sub})
    set(core_deps ${MERCANTA_CORE_DEPS_${sub}})
  else()
    set(core_deps ${deps})
  endif()
  mercanta_link_tree(${sub})
  file(GLOB core_src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${sub}/*.cpp ${CMAKE_SOURCE_DIR}/src/${sub}/*.h)
  file(GLOB ui_src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${sub}/ui/*.cpp ${CMAKE_SOURCE_DIR}/src/${sub}/ui/*.h)
  # The programs' entry routines.
  list(FILTER core_src EXCLUDE REGEX ".*/src/app/[a-z]*main\\.cpp$")

  set(core mercanta_${sub}_core)
  set(ui mercanta_${sub}_ui)
  # A static library needs a source; an empty layer gets a placeholder so its
  # targets exist for the layers above.
  if(NOT core_src)
    set(core_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  if(NOT ui_src)
    set(ui_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()

  add_library(${core} STATIC ${core_src})
  mercanta_layer_includes(${core} ${sub} core ${core_deps})
  target_link_libraries(${core} PUBLIC Qt6::Core Qt6::Sql ${ODBC_LIB} ${ODBCINST_LIB})

  add_library(${ui} STATIC ${ui_src})
  mercanta_layer_includes(${ui} ${sub} ui ${deps})
  target_link_libraries(${ui} PUBLIC ${core} Qt6::Widgets Qt6::PrintSupport)

  foreach(d ${core_deps})
    target_link_libraries(${core} PUBLIC mercanta_${d}_core)
  endforeach()
  foreach(d ${deps})
    target_link_libraries(${ui} PUBLIC mercanta_${d}_ui)
  endforeach()
endfunction()
