# Fails the build when lq_setup.exe holds anything MinGW's start-up code
# would have had to run. The program starts at its own WinMainCRTStartup, so
# static constructors and destructors, atexit or _onexit handlers and TLS
# callbacks would silently never run. Reads the linker's map file:
#   cmake -DMAP=lq_setup.map -P check_no_startup_code.cmake
if(NOT DEFINED MAP OR NOT EXISTS "${MAP}")
  message(FATAL_ERROR "check_no_startup_code: no map file '${MAP}'")
endif()

file(STRINGS "${MAP}" lines)
set(found)
foreach(line IN LISTS lines)
  # An input section of one of these kinds with any bytes in it: the
  # constructor and destructor lists and TLS data and callbacks.
  if(line MATCHES "^ ?(\\.ctors|\\.dtors|\\.init_array|\\.fini_array|\\.tls|\\.CRT\\$XL[A-Z]*)(\\.[^ ]*)?[ ]+0x[0-9a-fA-F]+[ ]+0x([0-9a-fA-F]+)[ ]+(.*)$")
    set(section "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
    set(size "${CMAKE_MATCH_3}")
    set(from "${CMAKE_MATCH_4}")
    string(REGEX REPLACE "^0+" "" size "${size}")
    if(NOT size STREQUAL "")
      list(APPEND found "section ${section} (0x${size} bytes) from ${from}")
    endif()
  endif()
  # Exit handlers (atexit, _onexit, __cxa_atexit, __dllonexit, however the
  # map spells them: "atexit", "_imp__atexit"), the TLS directory and its
  # callback list, and emulated TLS, which wants its own start-up too.
  if(line MATCHES "(atexit|onexit|_tls_used|__xl_[a-z]|emutls)")
    string(STRIP "${line}" shown)
    list(APPEND found "symbol ${CMAKE_MATCH_1}: ${shown}")
  endif()
endforeach()

if(found)
  list(REMOVE_DUPLICATES found)
  list(JOIN found "\n  " report)
  message(FATAL_ERROR
    "lq_setup.exe needs start-up code it does not have (it starts at its own "
    "WinMainCRTStartup):\n  ${report}")
endif()
