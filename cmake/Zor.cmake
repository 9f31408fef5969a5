# Helpers shared by the folders' CMakeLists.
#
# zor_add_library(<target> [LINKS <libs...>])
#   A static library from every .cpp/.h/.ui of the calling folder (not its
#   subfolders). The folder is a public include directory. A folder without
#   sources is an error: the library would be missing from every target that
#   links it.
function(zor_add_library target)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  if(NOT sources)
    message(FATAL_ERROR "${target}: ${CMAKE_CURRENT_SOURCE_DIR} has no sources to build it from")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_LINKS)
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  endif()
endfunction()

# zor_add_tests([LINKS <libs...>] [LABELS <labels...>])
#   Every tst_<name>.cpp of the calling folder becomes the QtTest executable
#   tst_<name>, registered with CTest as <folder>/tst_<name>. The other .cpp
#   files of the folder are shared fixtures, compiled once and linked into
#   each of its tests. File names are unique across the test folders.
function(zor_add_tests)
  cmake_parse_arguments(ARG "" "" "LINKS;LABELS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(fixtures ${all})
  if(tests)
    list(REMOVE_ITEM fixtures ${tests})
  endif()
  set(links ${ARG_LINKS} Qt6::Test)
  if(fixtures)
    add_library(zor_${folder}_fixtures STATIC ${fixtures})
    target_include_directories(zor_${folder}_fixtures PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(zor_${folder}_fixtures PUBLIC ${links})
    set(links zor_${folder}_fixtures)
  endif()
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${links})
    # The light test helpers (log capture, private settings) serve every folder.
    if(TARGET zor_testbasics)
      target_link_libraries(${name} PRIVATE zor_testbasics)
    endif()
    add_test(NAME ${folder}/${name} COMMAND ${name})
    set_tests_properties(${folder}/${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      LABELS "${folder};${ARG_LABELS}"
      TIMEOUT 600)
  endforeach()
endfunction()
