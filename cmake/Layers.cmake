# The layers, bottom to top. A layer may use only layers listed before it, and
# names each one it uses in its DEPS; tests/arch checks the includes against
# this same list, so keep it on one line.
set(QM_LAYERS engine gui storage model platform net ui account story economy reader home devtools app main)

# qm_check_deps(LAYER DEPS...): stops the configure when LAYER is not listed
# or names a dependency that is unknown or not below it.
function(qm_check_deps layer)
  list(FIND QM_LAYERS ${layer} self)
  if(self EQUAL -1)
    message(FATAL_ERROR "layer '${layer}' is not in QM_LAYERS (cmake/Layers.cmake)")
  endif()
  foreach(dep IN LISTS ARGN)
    list(FIND QM_LAYERS ${dep} at)
    if(at EQUAL -1)
      message(FATAL_ERROR "layer '${layer}' names the unknown layer '${dep}' in DEPS")
    endif()
    if(NOT at LESS self)
      message(FATAL_ERROR "layer '${layer}' names '${dep}' in DEPS, which is not below it in QM_LAYERS")
    endif()
  endforeach()
endfunction()

# qm_layer(NAME [DEPS layer...] [LIBS target...] [EXCLUDE regex...])
# One static library per source folder: qm_NAME from every .cpp below src/NAME.
# DEPS are the layers it uses, each below it; they and LIBS are PRIVATE, so a
# user of the layer names every layer it includes itself.
function(qm_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS;EXCLUDE" ${ARGN})
  qm_check_deps(${name} ${ARG_DEPS})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(qm_${name} STATIC ${srcs})
  target_include_directories(qm_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  list(TRANSFORM ARG_DEPS PREPEND qm_ OUTPUT_VARIABLE deps)
  target_link_libraries(qm_${name} PRIVATE ${deps} ${ARG_LIBS})
endfunction()

# qm_executable(TARGET LAYER name DEPS layer... [LIBS target...]): a program
# made of the .cpp files of its folder, which is a layer of the list.
function(qm_executable target)
  cmake_parse_arguments(ARG "" "LAYER" "DEPS;LIBS" ${ARGN})
  qm_check_deps(${ARG_LAYER} ${ARG_DEPS})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  list(TRANSFORM ARG_DEPS PREPEND qm_ OUTPUT_VARIABLE deps)
  target_link_libraries(${target} PRIVATE ${deps} ${ARG_LIBS})
endfunction()

# qm_tests(LAYER [LIBS target...]): one test binary per layer from every .cpp
# below tests/LAYER, registered with CTest and labelled by layer.
function(qm_tests layer)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(qm_${layer}_tests ${srcs})
  target_include_directories(qm_${layer}_tests PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(qm_${layer}_tests PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(TARGET qm_testsupport)
    target_link_libraries(qm_${layer}_tests PRIVATE qm_testsupport)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  gtest_discover_tests(qm_${layer}_tests
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES LABELS ${layer} TIMEOUT ${ARG_TIMEOUT}
               ENVIRONMENT "QM_ASSETS_DIR=${PROJECT_SOURCE_DIR}/assets;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy"
    DISCOVERY_TIMEOUT 60)
endfunction()

# qm_link_whole_app(TARGET): the app's top library (which brings every layer
# below it) with the SDL renderer and audio backends beside it, for the
# executable, the end-to-end tests and the benchmarks.
function(qm_link_whole_app target)
  target_link_libraries(${target} PRIVATE qm_app qm_gui_render qm_engine_sdl)
endfunction()
