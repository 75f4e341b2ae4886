# Read by cpack while it packs. CPack's Debian generator adds ldconfig calls to
# the maintainer scripts when `file` calls anything under usr/lib a shared
# object. The only one here is the help module, which the program opens by its
# full path: the generator is given a `file` that calls such modules loadable
# modules, so it adds no maintainer scripts.
set(FILE_EXECUTABLE ${CPACK_TALLYBOX_FILE_TYPE})
