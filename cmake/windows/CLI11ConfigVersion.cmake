# Whatever version is asked for: the build machine's package is the one the native build uses.
set(PACKAGE_VERSION_COMPATIBLE TRUE)
