#!/bin/sh
# `file`, except that a module opened by full path at run time (*.ocx) is not
# reported as a shared object. Used by packaging/CPackProject.cmake only.
for f in "$@"; do
  case "$f" in
    *.ocx) file "$f" | sed 's/shared object/loadable module/' ;;
    *) file "$f" ;;
  esac
done
