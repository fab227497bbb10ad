# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads, as the Qt
# for Windows the build uses was made with). Chain-loaded by Qt's own qt.toolchain.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# zlib for the tests (libz-mingw-w64-dev) lives here.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The C and C++ runtimes (libgcc, libstdc++, winpthread) linked in: each .exe then needs
# only Windows' own DLLs and can be copied anywhere on its own.
# No link time in the PE header, and no path of the build folder in the code: the same
# sources give the same bytes wherever they are built (the build folder is under the
# source folder).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
get_filename_component(_brivane_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_C_FLAGS_INIT "-ffile-prefix-map=${_brivane_source_dir}=.")
set(CMAKE_CXX_FLAGS_INIT "-ffile-prefix-map=${_brivane_source_dir}=.")
# The static zlib too (Debian ships both), for the same reason.
set(ZLIB_USE_STATIC_LIBS ON)
