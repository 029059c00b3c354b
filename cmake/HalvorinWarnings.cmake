# One interface target carries the warning set for all of our own code, in every
# configuration. JUCE's sources are compiled without it: the framework is not ours
# to fix.
add_library(halvorin_warnings INTERFACE)
target_compile_options(halvorin_warnings INTERFACE
    -Wall -Wextra -Wpedantic
    -Wshadow                # a member hidden by a local is a classic DSP state bug
    -Wnon-virtual-dtor
    -Woverloaded-virtual
    -Wno-unused-parameter   # interface overrides often ignore an argument
)
