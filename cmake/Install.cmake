# The desktop release: where an uninstalled binary finds its assets.

# A binary started from this build tree uses the source assets it was built from.
target_compile_definitions(holdout_app PRIVATE HOLDOUT_BUILD_DIR="${CMAKE_BINARY_DIR}")
