# The -posix compilers: the win32 thread model lacks std::mutex, which
# GoogleTest needs.
set(CMAKE_C_COMPILER ${GS_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GS_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${GS_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${GS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Everything static: a screen saver is one file with no DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
if(GS_MINGW_PREFIX STREQUAL "x86_64-w64-mingw32")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
endif()
