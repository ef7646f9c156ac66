include(${CMAKE_CURRENT_LIST_DIR}/HostHeaders.cmake)
