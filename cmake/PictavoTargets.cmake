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
