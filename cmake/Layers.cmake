# qm_layer(NAME [DEPS layer...] [LIBS target...])
# One static library per source folder: qm_NAME from every .cpp below src/NAME.
# DEPS name other layers (qm_ prefix added); cycles between app layers are
# allowed because every layer is a static library.
function(qm_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(qm_${name} STATIC ${srcs})
  target_include_directories(qm_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set(deps "")
  foreach(d IN LISTS ARG_DEPS)
    # A layer that has not been written yet is skipped, so folders can land in any order.
    if(EXISTS ${PROJECT_SOURCE_DIR}/src/${d}/CMakeLists.txt)
      list(APPEND deps qm_${d})
    endif()
  endforeach()
  target_link_libraries(qm_${name} PUBLIC ${deps} ${ARG_LIBS})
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

# qm_link_all_layers(TARGET): links every layer library that exists, with the
# SDL renderer and audio backends beside them (the executable, end-to-end
# tests and benchmarks hold the whole app).
function(qm_link_all_layers target)
  foreach(layer IN LISTS QM_LAYERS ITEMS gui_render engine_sdl)
    if(TARGET qm_${layer})
      target_link_libraries(${target} PRIVATE qm_${layer})
    endif()
  endforeach()
endfunction()
