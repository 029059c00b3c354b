# One warning list for all of our own code, in every configuration and every
# target. Targets link the interface target halvorin_warnings; a target that also
# compiles the framework's module sources (the plug-in's shared code, the VST3 host
# test, the fuzzers' patch library) gives the list to our files alone through
# halvorin_own_sources(): the framework is not ours to fix.
#
# HALVORIN_WARNINGS_AS_ERRORS=ON (scripts/test.sh, so CI) turns every warning in our
# code into an error, so a new one fails the build instead of scrolling past.
option(HALVORIN_WARNINGS_AS_ERRORS "Treat warnings in our own code as errors" OFF)

set(HALVORIN_WARNING_FLAGS
    -Wall -Wextra -Wpedantic
    -Wshadow                # a member hidden by a local is a classic DSP state bug
    -Wnon-virtual-dtor
    -Woverloaded-virtual
    -Wno-unused-parameter   # interface overrides often ignore an argument
)
if(HALVORIN_WARNINGS_AS_ERRORS)
    list(APPEND HALVORIN_WARNING_FLAGS -Werror)
endif()

add_library(halvorin_warnings INTERFACE)
target_compile_options(halvorin_warnings INTERFACE ${HALVORIN_WARNING_FLAGS})

# The framework's module headers are system headers to our code: their own
# warnings are not reported, ours still are. (A folder named both with -I and
# -isystem is searched as a system folder, so adding -isystem is enough.)
function(halvorin_framework_system_flags out_var)
    set(flags "")
    if(TARGET juce::juce_core)
        get_target_property(dirs juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)
        foreach(dir IN LISTS dirs)
            list(APPEND flags "-isystem${dir}")
        endforeach()
    endif()
    set(${out_var} "${flags}" PARENT_SCOPE)
endfunction()

# The warning list for our files in a target that also compiles framework sources;
# call it in the folder that defines the target.
function(halvorin_own_sources)
    halvorin_framework_system_flags(system_flags)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${HALVORIN_WARNING_FLAGS};${system_flags}")
endfunction()
