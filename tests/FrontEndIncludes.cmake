# The front ends see the store core, never the data file beneath it: no file
# of app/ or cli/ includes a datafile/ header, except cli/FileCommands.cpp
# (check and compact work on any keyed data file), and no header of the store
# core does, so that none comes in through the back door. Only the data file
# itself and the store core's sources include it.
# Run as: cmake -DSOURCE_DIR=<repository>/src -P FrontEndIncludes.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(allowed "cli/FileCommands.cpp")
set(offences "")
foreach(source ${sources})
  if(source MATCHES "^datafile/" OR source IN_LIST allowed)
    continue()
  endif()
  # The store core's own sources translate the data file's failures; its
  # headers are what the front ends see.
  if(source MATCHES "^store/.*\\.cpp$")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]datafile/")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    list(APPEND offences "  src/${source}: ${line}")
  endforeach()
endforeach()

if(offences)
  list(JOIN offences "\n" shown)
  message(FATAL_ERROR "Only the data file, the store core's sources and cli/FileCommands.cpp may include "
                      "datafile/ headers; the front ends use the store core's own types:\n${shown}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources checked: the data file is reached only through the store core")
