# The static Boost built by scripts/boost-for-target.sh: the header target and
# the two compiled libraries, under the names the system's Boost uses.
get_filename_component(_boost_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)

if(NOT TARGET Boost::headers)
  add_library(Boost::headers INTERFACE IMPORTED)
  set_target_properties(Boost::headers PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_boost_prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS "BOOST_ALL_NO_LIB")
  add_library(Boost::boost ALIAS Boost::headers)
endif()

foreach(_boost_component program_options regex)
  if(NOT TARGET Boost::${_boost_component})
    add_library(Boost::${_boost_component} STATIC IMPORTED)
    set_target_properties(Boost::${_boost_component} PROPERTIES
      IMPORTED_LOCATION "${_boost_prefix}/lib/libboost_${_boost_component}.a"
      INTERFACE_LINK_LIBRARIES Boost::headers)
  endif()
  set(Boost_${_boost_component}_FOUND TRUE)
endforeach()

set(Boost_FOUND TRUE)
set(Boost_VERSION 1.74.0)
set(Boost_INCLUDE_DIRS "${_boost_prefix}/include")
unset(_boost_prefix)
unset(_boost_component)
