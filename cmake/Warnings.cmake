# Project-wide compile flags: warnings on, IEEE maths, optional sanitizers.
add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
add_compile_options(-fno-fast-math)
# GCC 12's optimiser reports -Wrestrict and -Wstringop-overflow inside
# libstdc++'s own string and vector code (known false positives there).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict -Wno-stringop-overflow)
endif()
if(WAREHOUSE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Checked handles and other debug-only checks stay on in this build.
  add_compile_definitions(WAREHOUSE_SANITIZE=1)
endif()

# Every subsystem library is linked whole into executables so that the
# self-registering types and load-time initialisers in it are kept.
# The fuzz build instruments every library for coverage and AddressSanitizer,
# so that a fuzz target can drive the code as it is built. (Clang 14 cannot
# compile coroutines with coverage and UndefinedBehaviorSanitizer together;
# the targets' own code has both.)
if(WAREHOUSE_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

function(warehouse_link_whole target)
  # Each archive goes in once, whole, ahead of the normal link line; the
  # normal entries then add nothing but usage requirements and ordering.
  set(archives "")
  foreach(lib IN LISTS ARGN)
    list(APPEND archives "$<TARGET_FILE:${lib}>")
  endforeach()
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives} "LINKER:--no-whole-archive")
  target_link_libraries(${target} PRIVATE ${ARGN})
  add_dependencies(${target} ${ARGN})
endfunction()

# Declares a subsystem library from the sources of its folder tree.
function(warehouse_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT sources)
    set(sources "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()
