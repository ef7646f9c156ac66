# The header-only libraries of the build machine (nlohmann-json, CLI11, RapidJSON) for a cross
# build: their folders are linked into one include root of the build tree, so the cross compiler
# sees them and not the rest of /usr/include, whose C library headers are not its own.
include_guard(GLOBAL)
set(DISKLENS_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${DISKLENS_HOST_HEADERS})
foreach(folder nlohmann CLI rapidjson)
    if(NOT EXISTS /usr/include/${folder})
        message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/setup.sh")
    endif()
    file(CREATE_LINK /usr/include/${folder} ${DISKLENS_HOST_HEADERS}/${folder} SYMBOLIC)
endforeach()
foreach(target nlohmann_json::nlohmann_json CLI11::CLI11 rapidjson)
    if(NOT TARGET ${target})
        add_library(${target} INTERFACE IMPORTED GLOBAL)
        set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${DISKLENS_HOST_HEADERS})
    endif()
endforeach()
