# Compile options shared by every target of our own.
add_library(pictavo_options INTERFACE)
target_compile_options(pictavo_options INTERFACE -Wall -Wextra -Werror)
target_compile_definitions(pictavo_options INTERFACE
  ZX_USE_UTF8)
if(PICTAVO_SANITIZE)
  target_compile_options(pictavo_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(pictavo_options INTERFACE -fsanitize=address,undefined)
endif()

# Sources of a target: every .cpp below the given folders.
function(pictavo_glob_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# One of our libraries, compiled once (<name>Objects) and linked twice: the static <name> the
# program links, and the shared <name>Shared the tests and benchmarks link. Some sixty programs
# each linking the whole static library, with sanitizers and debug info, were most of the
# test build's time and disk. Without the tests (the release build, whose benchmarks are timed)
# <name>Shared is the static library, as the program links it. DEPENDS names the libraries of
# ours it builds on, linked the same way.
function(pictavo_add_library name)
  cmake_parse_arguments(L "" "" "DEPENDS" ${ARGN})
  add_library(${name}Objects OBJECT ${L_UNPARSED_ARGUMENTS})
  add_library(${name} STATIC)
  target_link_libraries(${name} PUBLIC ${name}Objects ${L_DEPENDS})
  # Only the objects' library has sources for moc.
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF)
  foreach(dependency IN LISTS L_DEPENDS)
    target_link_libraries(${name}Objects PUBLIC ${dependency}Objects)
  endforeach()
  if(NOT PICTAVO_TESTS)
    add_library(${name}Shared ALIAS ${name})
    return()
  endif()
  add_library(${name}Shared SHARED)
  target_link_libraries(${name}Shared PUBLIC ${name}Objects)
  set_target_properties(${name}Shared PROPERTIES AUTOMOC OFF AUTORCC OFF)
  foreach(dependency IN LISTS L_DEPENDS)
    target_link_libraries(${name}Shared PUBLIC ${dependency}Shared)
  endforeach()
endfunction()
