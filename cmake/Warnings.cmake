# Warning flags for the project's own code only; JUCE is compiled without them.
add_library(cindral_warnings INTERFACE)
target_compile_options(cindral_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
  -Woverloaded-virtual -Wcast-align -Wunused -Wnull-dereference -Wdouble-promotion
  -Wformat=2 -Wimplicit-fallthrough)
