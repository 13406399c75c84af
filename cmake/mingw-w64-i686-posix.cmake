# The same cross-build with the posix thread model, which GoogleTest's
# std::mutex needs; used for the unit tests that run under Wine.
set(LQ_MINGW_THREAD_MODEL posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-i686.cmake)
