# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads flavour, which
# std::thread and GoogleTest need). Programs and tests run under Wine (scripts/windows-check.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The C++ header-only libraries come from the build machine's own packages, through the package
# files in cmake/windows, which expose those folders and nothing else of /usr/include.
foreach(package nlohmann_json CLI11 RapidJSON)
    set(${package}_DIR ${CMAKE_CURRENT_LIST_DIR}/windows CACHE PATH "")
endforeach()
# The POSIX calls that shared code makes, in the Windows C runtime's form, ahead of every source.
set(CMAKE_C_FLAGS_INIT "-isystem ${CMAKE_CURRENT_LIST_DIR}/windows/include -include ${CMAKE_CURRENT_LIST_DIR}/windows/PosixCalls.h")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")
# Self-contained programs: no MinGW runtime DLLs to copy beside them for Wine or a user.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# CTest and GoogleTest's discovery run the test programs through Wine.
find_program(DISKLENS_WINE NAMES wine wine64)
if(DISKLENS_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${DISKLENS_WINE})
endif()
