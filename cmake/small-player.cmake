# The Windows player travels inside every saver an author packs, so it is
# built for size: unused functions and data dropped at link time, the whole
# program optimised together, and the debug information moved out of the
# shipped file into <player>.debug beside it (found by a debug link).
#
# The core libraries carry both link-time bytecode and ordinary code
# (-ffat-lto-objects): the player links them whole-program, while the tests
# and tools link the ordinary code and stay quick to build.

option(GS_SMALL_PLAYER "Build the Windows player for size (LTO, section GC, split debug info)" ${WIN32})

if(GS_SMALL_PLAYER)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT gs_lto_ok OUTPUT gs_lto_error LANGUAGES CXX)
  if(NOT gs_lto_ok)
    message(FATAL_ERROR "GS_SMALL_PLAYER needs link-time optimisation: ${gs_lto_error}")
  endif()
  # Everything else links the ordinary code of the fat objects; only the
  # player asks for -flto, later on its own command line.
  add_link_options(-fno-lto)
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "GS_SMALL_PLAYER needs objcopy to split the debug information")
  endif()
  # Archives with the symbol index of the link-time bytecode.
  if(CMAKE_CXX_COMPILER_AR AND CMAKE_CXX_COMPILER_RANLIB)
    set(CMAKE_AR ${CMAKE_CXX_COMPILER_AR})
    set(CMAKE_RANLIB ${CMAKE_CXX_COMPILER_RANLIB})
  endif()
endif()

# Code that ends up in the player: sections the linker can drop one by one,
# and link-time bytecode next to the ordinary code. `size` also optimises
# the library for size; the pixel loops (gfx, transitions) keep the build
# type's speed optimisation, since they run once per pixel of every step.
function(gs_player_code target)
  cmake_parse_arguments(A "SIZE" "" "" ${ARGN})
  if(NOT GS_SMALL_PLAYER)
    return()
  endif()
  # Not for the resource compiler, which takes none of these.
  set(lang "$<COMPILE_LANGUAGE:C,CXX>")
  target_compile_options(${target} PRIVATE
    "$<${lang}:-ffunction-sections;-fdata-sections;-flto;-ffat-lto-objects>")
  if(A_SIZE)
    target_compile_options(${target} PRIVATE "$<${lang}:-Os>")
  endif()
endfunction()

# The shipped player: whole-program optimisation, unused sections dropped,
# and after the link the debug information split into <file>.debug.
function(gs_ship_player target)
  if(NOT GS_SMALL_PLAYER)
    return()
  endif()
  gs_player_code(${target} SIZE)
  # One partition: mingw-w64's GCC 12 stops with an internal error
  # (binds_to_current_def_p) when a function's summary names a symbol that
  # went to another partition. The player is small enough to optimise whole.
  target_link_options(${target} PRIVATE -flto -flto-partition=one -Wl,--gc-sections)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
            $<TARGET_FILE:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Moving the debug information of ${target} to $<TARGET_FILE_NAME:${target}>.debug"
    VERBATIM)
endfunction()
